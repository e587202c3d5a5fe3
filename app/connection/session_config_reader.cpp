/*
 * Reads a SessionConfig from JSON in two shapes: an object keyed by field name, or a positional
 * array. Both shapes go through one per-field reader indexed by position, so each field is
 * validated the same way in either form. Character sets are matched by exact name, given as a
 * plain string or as a single-key object. Every failure comes back as the reader's error text
 * rather than as a throw.
 */
#include "app/connection/session_config_reader.hpp"

#include <array>
#include <string>

#include "platform/bridge/json_errors.hpp"

namespace quorath {

namespace {

// One slot per entry of field_keys; the array form may hold at most this many values.
constexpr std::size_t session_config_field_count = 6;

std::unexpected<std::string> invalid_type(const JsonValue& found, std::string_view expected) {
  return std::unexpected(invalid_type_text(found, expected));
}

// Only a true JSON boolean passes; 0, 1 or "true" are type errors.
std::expected<bool, std::string> read_flag(const JsonValue& value) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  return value.get<bool>();
}

// Null sets the prompt to none, unlike a missing field, which keeps the default.
std::expected<std::optional<std::string>, std::string> read_prompt(const JsonValue& value) {
  if (value.is_null()) return std::optional<std::string>();
  if (!value.is_string()) return invalid_type(value, "a string");
  return std::optional<std::string>(value.get<std::string>());
}

// Fields in the order of the array form; the index also names the field in the object form.
constexpr std::array<std::string_view, session_config_field_count> field_keys = {
    "charset", "allowMccp", "allowGmcp", "passwordPrompt", "localEcho", "commInMain"};

std::expected<void, std::string> read_field(SessionConfig& config, std::size_t field,
                                            const JsonValue& value) {
  // Shared by the four boolean fields: it stores only on success, so a bad value leaves the target
  // unchanged.
  auto store_flag = [&](bool& target) -> std::expected<void, std::string> {
    auto flag = read_flag(value);
    if (!flag) return std::unexpected(flag.error());
    target = *flag;
    return {};
  };
  switch (field) {
    case 0: {
      auto charset = parse_charset(value);
      if (!charset) return std::unexpected(charset.error());
      config.charset = *charset;
      return {};
    }
    case 1:
      return store_flag(config.allow_mccp);
    case 2:
      return store_flag(config.allow_gmcp);
    case 3: {
      auto prompt = read_prompt(value);
      if (!prompt) return std::unexpected(prompt.error());
      config.password_prompt = std::move(*prompt);
      return {};
    }
    case 4:
      return store_flag(config.local_echo);
    // Neither caller passes an index above five, so this case is field 5, commInMain.
    default:
      return store_flag(config.comm_in_main);
  }
}

} // namespace

std::expected<Charset, std::string> charset_from_name(std::string_view name) {
  // Comparison is exact, with no case folding or trimming.
  for (Charset charset : {Charset::Cp1252, Charset::Utf8, Charset::Auto}) {
    if (name == charset_name(charset)) return charset;
  }
  return std::unexpected(unknown_variant_text(name, {"cp1252", "utf8", "auto"}));
}

std::expected<Charset, std::string> parse_charset(const JsonValue& value) {
  if (value.is_string()) return charset_from_name(value.get_ref<const std::string&>());
  if (value.is_object()) {
    // {"utf8": null} passes, while {} or a map with two keys fails here before any name is read.
    if (value.size() != 1) return std::unexpected(invalid_value_text(value, "map with a single key"));
    auto member = value.begin();
    auto charset = charset_from_name(member.key());
    // An unknown key gives its unknown-variant error unchanged.
    if (!charset) return charset;
    // The name alone carries the choice; the member holds nothing.
    if (!member.value().is_null()) return invalid_type(member.value(), "unit variant");
    return charset;
  }
  return invalid_type(value, "string or map");
}

std::expected<SessionConfig, std::string> parse_session_config(const JsonValue& value) {
  SessionConfig config;
  if (value.is_object()) {
    // The object keeps its keys in byte-wise order, so errors come in that order too.
    for (auto member = value.begin(); member != value.end(); ++member) {
      // A key that matches no field is skipped; the first field that fails ends the whole read.
      for (std::size_t field = 0; field < field_keys.size(); ++field) {
        if (member.key() != field_keys[field]) continue;
        if (auto read = read_field(config, field, member.value()); !read)
          return std::unexpected(read.error());
      }
    }
    return config;
  }
  if (value.is_array()) {
    // Seven elements fail here; three elements set charset, allowMccp and allowGmcp, and the other
    // fields keep their defaults.
    if (value.size() > session_config_field_count)
      return std::unexpected(invalid_length_text(value.size(), "fewer elements in array"));
    for (std::size_t field = 0; field < value.size(); ++field) {
      if (auto read = read_field(config, field, value[field]); !read) return std::unexpected(read.error());
    }
    return config;
  }
  // Any other JSON type, such as a string or a number, is rejected with the struct's name as the
  // expected type.
  return invalid_type(value, "struct SessionConfig");
}

} // namespace quorath

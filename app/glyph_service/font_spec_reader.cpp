/*
 * Turns a JSON value from the page into a FontSpec, taking either an object keyed by field name or
 * an array of values in field order. Both paths pass each value with its field position to
 * read_field, which picks the reader for that field and stores a good result into the spec. The
 * first failure stops reading and its text is returned. Fields not given keep FontSpec's default
 * values.
 */
#include "app/glyph_service/font_spec_reader.hpp"

#include <array>
#include <limits>
#include <string_view>

#include "platform/bridge/json_errors.hpp"

namespace quorath {
namespace {

// The expected-type text used when the value is neither an array nor an object.
constexpr std::string_view font_spec_expectation = "struct FontSpec";

std::expected<std::string, std::string> read_family(const JsonValue& value) {
  if (!value.is_string()) return std::unexpected(invalid_type_text(value, "a string"));
  return value.get<std::string>();
}

// Only integers written without fraction or exponent are sizes; 16.0 is a floating point.
std::expected<std::uint32_t, std::string> read_size_px(const JsonValue& value) {
  // An unsigned value above the u32 range, such as 4294967296, is refused as an invalid value, not
  // as a wrong type.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(number);
    return std::unexpected(invalid_value_text(value, "u32"));
  }
  // A negative integer such as -1 lands here and fails the range check, so it too is refused as an
  // invalid value.
  if (value.is_number_integer()) {
    // A value built in code may hold a non-negative number as signed.
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && number <= std::numeric_limits<std::uint32_t>::max())
      return static_cast<std::uint32_t>(number);
    return std::unexpected(invalid_value_text(value, "u32"));
  }
  // Anything else, such as 16.0, a string or null, is refused as the wrong type.
  return std::unexpected(invalid_type_text(value, "u32"));
}

std::expected<bool, std::string> read_flag(const JsonValue& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type_text(value, "a boolean"));
  return value.get<bool>();
}

std::expected<Antialias, std::string> antialias_named(std::string_view name) {
  if (name == "off") return Antialias::Off;
  if (name == "gray") return Antialias::Gray;
  if (name == "lcd") return Antialias::Lcd;
  return std::unexpected(unknown_variant_text(name, {"off", "gray", "lcd"}));
}

// Reads one field into the spec; the field index follows the array order.
std::expected<void, std::string> read_field(FontSpec& spec, std::size_t field, const JsonValue& value) {
  // Moves a good result into its field, or passes the error on unchanged; on failure the spec is
  // left partly filled, but both callers drop it.
  const auto store = [](auto result, auto& target) -> std::expected<void, std::string> {
    if (!result) return std::unexpected(std::move(result.error()));
    target = std::move(*result);
    return {};
  };
  switch (field) {
    case 0:
      return store(read_family(value), spec.family);
    case 1:
      return store(read_size_px(value), spec.size_px);
    case 2:
      return store(read_flag(value), spec.bold);
    case 3:
      return store(read_flag(value), spec.italic);
    // Index 4 reaches the antialias reader; both callers loop only up to field_keys.size(), so no
    // higher index arrives.
    default:
      return store(read_antialias(value), spec.antialias);
  }
}

// The order must match read_field's case numbers: the array path uses it for positions and the
// object path for the index it passes.
constexpr std::array<std::string_view, 5> field_keys{"family", "sizePx", "bold", "italic", "antialias"};

} // namespace

std::expected<Antialias, std::string> read_antialias(const JsonValue& value) {
  if (value.is_string()) return antialias_named(value.get_ref<const std::string&>());
  // Accepts the tagged form of a plain variant, e.g. {"gray": null}, by reading its single key as
  // the name; {"gray": 1} or an object with two keys is refused as the wrong type.
  if (value.is_object() && value.size() == 1 && value.begin().value().is_null())
    return antialias_named(value.begin().key());
  return std::unexpected(invalid_type_text(value, "enum Antialias"));
}

std::expected<FontSpec, std::string> read_font_spec(const JsonValue& value) {
  FontSpec spec;
  if (value.is_array()) {
    // More than five elements is refused first, then fewer than two, since family and size have no
    // default; ["Mono", 14, true] sets family, size and bold and leaves italic and antialias at
    // their defaults.
    if (value.size() > field_keys.size())
      return std::unexpected(invalid_length_text(value.size(), "fewer elements in array"));
    if (value.size() < 2)
      return std::unexpected(invalid_length_text(value.size(), "struct FontSpec with 5 elements"));
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (auto read = read_field(spec, i, value[i]); !read) return std::unexpected(std::move(read.error()));
    }
    return spec;
  }
  if (!value.is_object()) return std::unexpected(invalid_type_text(value, font_spec_expectation));
  for (std::size_t i = 0; i < field_keys.size(); ++i) {
    const auto found = value.find(field_keys[i]);
    if (found == value.end()) {
      // Only family and sizePx (indices 0 and 1) are required; other keys not among the five are
      // never looked up, so they are ignored.
      if (i < 2) return std::unexpected(missing_field_text(field_keys[i]));
      continue;
    }
    if (auto read = read_field(spec, i, *found); !read) return std::unexpected(std::move(read.error()));
  }
  return spec;
}

} // namespace quorath

/*
 * Reads each command argument by key, checks its JSON kind and range, and turns every refusal into
 * a text naming the command and, where there is one, the key. Each typed reader first calls value,
 * which refuses raw-bytes payloads and missing keys, then checks the kind it needs. Whole numbers
 * go through whole_number, which takes both the unsigned and the signed integer forms the JSON
 * value may hold. Channel and window readers also need the calling page, which a call the program
 * made itself does not have.
 */
#include "platform/bridge/argument_reader.hpp"

#include <limits>

#include "platform/bridge/application_builder.hpp"
#include "platform/bridge/json_errors.hpp"

namespace quorath {

namespace {

// The expected-kind wording used in both the type and the value refusal of channel.
constexpr std::string_view page_channel_expectation = "a page channel (\"channel:\" and a decimal id)";

// A whole number up to `max`, written without fraction or exponent; `expected` names the kind.
std::expected<std::uint64_t, std::string> whole_number(const JsonValue& value, std::uint64_t max,
                                                       std::string_view expected) {
  // The unsigned form is checked first, so a negative number can only arrive through the signed
  // branch.
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    if (number <= max) return number;
    return std::unexpected(invalid_value_text(value, expected));
  }
  if (value.is_number_integer()) {
    // Negative numbers are refused by value, not by type: -1 read as u8 gives invalid_value_text
    // with "u8".
    auto number = value.get<std::int64_t>();
    if (number >= 0 && static_cast<std::uint64_t>(number) <= max) return static_cast<std::uint64_t>(number);
    return std::unexpected(invalid_value_text(value, expected));
  }
  // Fractions, exponents, strings and every other kind reach this line and are refused by type.
  return std::unexpected(invalid_type_text(value, expected));
}

} // namespace

std::string command_not_found_text(std::string_view name) {
  return "command `" + std::string(name) + "` not found";
}

// The raw-bytes check comes first, so such a payload refuses every key with its own text before
// any lookup.
ArgResult<const JsonValue*> ArgumentReader::value(std::string_view key) const {
  if (std::holds_alternative<RawBytes>(m_call.payload))
    return std::unexpected("command `" + m_call.name + "` received raw bytes where the argument `" +
                           std::string(key) + "` was expected");
  const auto& json = std::get<JsonValue>(m_call.payload);
  // A JSON payload that is not an object (an array, a number) has no keys and gives the
  // missing-key refusal.
  if (json.is_object()) {
    auto it = json.find(key);
    // The pointer is into the call's payload, so it lives only as long as the CommandCall the
    // reader refers to.
    if (it != json.end()) return &*it;
  }
  return std::unexpected("command `" + m_call.name + "` is missing required key `" + std::string(key) + "`");
}

std::string ArgumentReader::invalid_argument(std::string_view key, std::string_view reason) const {
  return "invalid argument `" + std::string(key) + "` of command `" + m_call.name +
         "`: " + std::string(reason);
}

std::string ArgumentReader::unmanaged_state(std::string_view name) const {
  return "command `" + m_call.name + "` needs the state `" + std::string(name) + "`, which is not managed";
}

ArgResult<std::string> ArgumentReader::text(std::string_view key) const {
  auto found = value(key);
  if (!found) return std::unexpected(found.error());
  if (!(*found)->is_string())
    return std::unexpected(invalid_argument(key, invalid_type_text(**found, "a string")));
  return (*found)->get<std::string>();
}

ArgResult<std::optional<std::string>> ArgumentReader::optional_text(std::string_view key) const {
  // Raw bytes give the same refusal as value, though a missing key here is not an error.
  if (std::holds_alternative<RawBytes>(m_call.payload)) return std::unexpected(value(key).error());
  const auto& json = std::get<JsonValue>(m_call.payload);
  // Unlike the required readers, a payload that is not an object answers none rather than
  // refusing.
  if (!json.is_object()) return std::optional<std::string>{};
  auto it = json.find(key);
  // Null counts as absent, so {"k": null} and {} both give none; any other kind but a string is
  // refused.
  if (it == json.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return std::unexpected(invalid_argument(key, invalid_type_text(*it, "a string")));
  return std::optional<std::string>(it->get<std::string>());
}

ArgResult<std::vector<std::string>> ArgumentReader::texts(std::string_view key) const {
  auto found = value(key);
  if (!found) return std::unexpected(found.error());
  if (!(*found)->is_array())
    return std::unexpected(invalid_argument(key, invalid_type_text(**found, "a sequence")));
  std::vector<std::string> result;
  result.reserve((*found)->size());
  // One element that is not a string refuses the whole list, naming the key, not the element's
  // position.
  for (const auto& element : **found) {
    if (!element.is_string())
      return std::unexpected(invalid_argument(key, invalid_type_text(element, "a string")));
    result.push_back(element.get<std::string>());
  }
  return result;
}

ArgResult<std::uint16_t> ArgumentReader::u16(std::string_view key) const {
  auto found = value(key);
  if (!found) return std::unexpected(found.error());
  // The maximum comes from the target type, so 65535 passes and 65536 is refused by value before
  // the narrowing cast below.
  auto number = whole_number(**found, std::numeric_limits<std::uint16_t>::max(), "u16");
  if (!number) return std::unexpected(invalid_argument(key, number.error()));
  return static_cast<std::uint16_t>(*number);
}

ArgResult<std::uint32_t> ArgumentReader::u32(std::string_view key) const {
  auto found = value(key);
  if (!found) return std::unexpected(found.error());
  auto number = whole_number(**found, std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!number) return std::unexpected(invalid_argument(key, number.error()));
  return static_cast<std::uint32_t>(*number);
}

ArgResult<double> ArgumentReader::f64(std::string_view key) const {
  auto found = value(key);
  if (!found) return std::unexpected(found.error());
  // Any number is taken, including whole ones, so 3 and 3.5 both read as doubles.
  if (!(*found)->is_number())
    return std::unexpected(invalid_argument(key, invalid_type_text(**found, "f64")));
  return (*found)->get<double>();
}

ArgResult<bool> ArgumentReader::boolean(std::string_view key) const {
  auto found = value(key);
  if (!found) return std::unexpected(found.error());
  if (!(*found)->is_boolean())
    return std::unexpected(invalid_argument(key, invalid_type_text(**found, "a boolean")));
  return (*found)->get<bool>();
}

ArgResult<JsonValue> ArgumentReader::json(std::string_view key) const {
  auto found = value(key);
  if (!found) return std::unexpected(found.error());
  // Answers a copy of the value, so the result outlives the call's payload.
  return **found;
}

ArgResult<std::vector<std::uint8_t>> ArgumentReader::bytes(std::string_view key) const {
  auto found = value(key);
  if (!found) return std::unexpected(found.error());
  if (!(*found)->is_array())
    return std::unexpected(invalid_argument(key, invalid_type_text(**found, "a sequence")));
  std::vector<std::uint8_t> result;
  result.reserve((*found)->size());
  for (const auto& element : **found) {
    // Each element must be a whole number from 0 to 255; the first that is not refuses the whole
    // array.
    auto byte = whole_number(element, 255, "u8");
    if (!byte) return std::unexpected(invalid_argument(key, byte.error()));
    result.push_back(static_cast<std::uint8_t>(*byte));
  }
  return result;
}

ArgResult<UiEventChannel> ArgumentReader::channel(std::string_view key) const {
  auto found = value(key);
  if (!found) return std::unexpected(found.error());
  if (!(*found)->is_string())
    return std::unexpected(invalid_argument(key, invalid_type_text(**found, page_channel_expectation)));
  // The text is parsed before the caller is checked, so a malformed channel text is refused even
  // on a call with no page.
  auto id = parse_page_channel((*found)->get_ref<const std::string&>());
  if (!id)
    return std::unexpected(invalid_argument(key, invalid_value_text(**found, page_channel_expectation)));
  // A call made by no page (the program's own) has no page to send on.
  if (!m_call.caller)
    return std::unexpected("command `" + m_call.name + "` refused: the argument `" + std::string(key) +
                           "` names a page channel, but no page made the call");
  // The channel is looked up through the calling page by its id.
  return m_call.caller->channel(*id);
}

// Without a caller, or when the caller gives no window, the call is refused with the same text.
ArgResult<ShellWindow> ArgumentReader::calling_window() const {
  if (m_call.caller) {
    if (auto window = m_call.caller->window()) return std::move(*window);
  }
  return std::unexpected("command `" + m_call.name +
                         "` refused: the calling window holds another page besides the caller");
}

} // namespace quorath

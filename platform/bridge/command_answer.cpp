#include "platform/bridge/command_answer.hpp"

namespace quorath {

std::string write_compact_json(const JsonValue& value) {
  return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

std::string write_pretty_json(const JsonValue& value) {
  return value.dump(2, ' ', false, JsonValue::error_handler_t::replace);
}

CommandAnswer CommandAnswer::json(const JsonValue& value) {
  return json_text(write_compact_json(value));
}

} // namespace quorath

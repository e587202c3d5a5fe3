/*
 * Writes the value in the compact layout as the answer's JSON text.
 */
#include "platform/bridge/command_answer.hpp"

namespace quorath {

CommandAnswer CommandAnswer::json(const JsonValue& value) {
  return json_text(write_compact_json(value));
}

} // namespace quorath

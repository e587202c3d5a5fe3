/*
 * Gives a GMCP event's data as one JSON value and compares events whichever form holds their data.
 */
#include "core/session_event.hpp"

namespace quorath {

JsonValue gmcp_data(const GmcpEvent& event) {
  if (event.data_json.empty()) return event.data;
  return JsonValue::parse(event.data_json, nullptr, false);
}

bool GmcpEvent::operator==(const GmcpEvent& other) const {
  if (package != other.package) return false;
  if (data_json.empty() && other.data_json.empty()) return data == other.data;
  if (!data_json.empty() && !other.data_json.empty()) return data_json == other.data_json;
  // Mixed forms: the text side is parsed and the two trees compared.
  return gmcp_data(*this) == gmcp_data(other);
}

} // namespace quorath

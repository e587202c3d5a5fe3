#pragma once
#include <string_view>

namespace quorath {

// The standard reason phrase of an HTTP status code ("Not Found"); "<unknown status code>" for
// a code without one.
[[nodiscard]] std::string_view http_reason_phrase(long status);

} // namespace quorath

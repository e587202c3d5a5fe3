#pragma once
// The page sees I/O failures as the system's message for the error number followed by
// " (os error N)"; errors of other origins keep their own message.
#include <string>
#include <system_error>

namespace quorath {

[[nodiscard]] std::string io_error_text(const std::error_code& error);

} // namespace quorath

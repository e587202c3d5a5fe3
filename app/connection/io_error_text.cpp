#include "app/connection/io_error_text.hpp"

#include <asio/error.hpp>

#include <string>

namespace quorath {

std::string io_error_text(const std::error_code& error) {
  // Asio reports system errors in a category of its own with the same numbers.
  if (error.category() == asio::error::get_system_category() || error.category() == std::system_category() ||
      error.category() == std::generic_category())
    return std::system_category().message(error.value()) + " (os error " + std::to_string(error.value()) +
           ")";
  return error.message();
}

} // namespace quorath

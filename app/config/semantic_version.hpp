#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "app/config/program_config.hpp"

namespace quorath {

// Reads "MAJOR.MINOR.PATCH[-PRE][+BUILD]" with numbers that have no leading zeros.
// The error text names what is wrong.
[[nodiscard]] std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

} // namespace quorath

#pragma once
#include <compare>
#include <expected>
#include <string>
#include <string_view>

#include "app/config/program_config.hpp"

namespace quorath {

// Reads "MAJOR.MINOR.PATCH[-PRE][+BUILD]" with numbers that have no leading zeros.
// The error text names what is wrong.
[[nodiscard]] std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

// Semantic-version precedence: numbers compare as numbers (0.1.9 < 0.1.12), a pre-release comes
// before its release (1.0.0-rc.1 < 1.0.0), build metadata is ignored.
[[nodiscard]] std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b);

} // namespace quorath

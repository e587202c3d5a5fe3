#pragma once
// The page's typed command list, written from a command table: a TypeScript module with every
// command's argument keys and types, its answer type, what it touches and its doc text. The page
// type-checks its calls against it; a check of the build compares the committed module with what
// the table gives.
#include <expected>
#include <span>
#include <string>

#include "app/dispatch/command_desc.hpp"

namespace quorath {

// The module's text; an error names the row whose doc text cannot stand in it (a quote, a
// backslash, "*/" or a byte outside printable ASCII).
[[nodiscard]] std::expected<std::string, std::string> page_command_module(
    std::span<const CommandDescriptor> table);

} // namespace quorath

#pragma once

#include <string>
#include <string_view>

namespace quorath {

// Same length in bytes and equal once ASCII capitals are folded; other bytes compare as they are.
bool family_names_equal(std::string_view a, std::string_view b);

// The whole name lower-cased by the Unicode lower-case mappings, for keys and sorting of the
// family list.
std::string lowercase_family_name(std::string_view name);

} // namespace quorath

#pragma once
// The program's dynamic JSON value. nlohmann::json keeps object members in a std::map, so
// objects read from the page or a file are written back with their keys in byte-wise order.
// Records that the program writes member by member are written by hand, in declared order.
#include <nlohmann/json.hpp>

namespace quorath {

using JsonValue = nlohmann::json;

} // namespace quorath

#include "app/windows/chat_bounds.hpp"

#include <array>
#include <string>

namespace quorath {
namespace {

// Describes an unexpected JSON value the way the page's error texts do elsewhere.
std::string describe(const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::value_t::null: return "null";
    case JsonValue::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case JsonValue::value_t::string: return "string " + value.dump();
    case JsonValue::value_t::number_integer:
    case JsonValue::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case JsonValue::value_t::number_float: return "floating point `" + value.dump() + "`";
    case JsonValue::value_t::array: return "sequence";
    case JsonValue::value_t::object: return "map";
    default: return "value";
    }
}

std::expected<double, std::string> read_number(const JsonValue& value)
{
    // Whole numbers are converted to the nearest double; fractions are taken as they are.
    if (value.is_number_unsigned())
        return static_cast<double>(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return static_cast<double>(value.get<std::int64_t>());
    if (value.is_number_float())
        return value.get<double>();
    return std::unexpected("invalid type: " + describe(value) + ", expected f64");
}

} // namespace

std::expected<ChatBounds, std::string> read_chat_bounds(const JsonValue& value)
{
    static constexpr std::array<const char*, 4> keys {"x", "y", "width", "height"};
    std::array<double, 4> fields {};

    if (value.is_object()) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto found = value.find(keys[i]);
            if (found == value.end())
                return std::unexpected(std::string("missing field `") + keys[i] + "`");
            auto number = read_number(*found);
            if (!number)
                return std::unexpected(number.error());
            fields[i] = *number;
        }
    } else if (value.is_array()) {
        // Elements are read in order, so a bad element is reported before a wrong length.
        for (std::size_t i = 0; i < value.size() && i < keys.size(); ++i) {
            auto number = read_number(value[i]);
            if (!number)
                return std::unexpected(number.error());
            fields[i] = *number;
        }
        if (value.size() < keys.size())
            return std::unexpected("invalid length " + std::to_string(value.size())
                                   + ", expected struct ChatBounds with 4 elements");
        if (value.size() > keys.size())
            return std::unexpected(
                "invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
    } else {
        return std::unexpected(
            "invalid type: " + describe(value) + ", expected struct ChatBounds");
    }
    return ChatBounds {fields[0], fields[1], fields[2], fields[3]};
}

} // namespace quorath

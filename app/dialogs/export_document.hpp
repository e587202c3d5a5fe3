#pragma once
// The settings export: the page's document with every stored map added under `sections.maps`,
// keyed "<world folder>/<map file name without .json>".
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/json_reader.hpp"
#include "base/json_value.hpp"

namespace quorath {

inline constexpr std::string_view export_without_sections_text = "export without sections";
// A map may be as deep as any stored document, and it sits three levels down in an export
// (document, `sections`, `maps`): an export of the deepest map can still be imported.
inline constexpr std::size_t max_export_depth = max_json_depth + 3;

// True when the part after the last dot is exactly "json" and that dot is not the name's first
// character: a.json yes; b.JSON, a.json5, notes and .json no.
bool has_json_extension(std::string_view name);

// Every map under "maps" in the application data folder. No "maps" folder, entries that are not
// folders (links followed), names that are not UTF-8, other extensions and files that are not one
// JSON document are passed over; a world folder that cannot be listed or a map file that cannot
// be read as UTF-8 text ends the walk with the I/O error's text.
std::expected<JsonValue, std::string> collect_maps(const std::filesystem::path& app_data_folder);

// The document with `sections.maps` set to `maps` (replacing what was there); "export without
// sections" when the document is not an object with an object `sections`.
std::expected<JsonValue, std::string> add_maps(JsonValue document, JsonValue maps);

} // namespace quorath

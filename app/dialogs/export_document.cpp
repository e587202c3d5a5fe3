/*
 * Builds the settings export. collect_maps walks maps/<world>/<name>.json under the data folder
 * and gathers each readable map into one JSON object. add_maps then places that object under the
 * document's sections. A listing or reading error stops the walk, while unusable names and
 * unparseable documents are skipped.
 */
#include "app/dialogs/export_document.hpp"

#include "platform/files/file_io.hpp"

namespace quorath {

namespace {

// The name without its last extension, for a name that has one.
std::string_view without_extension(std::string_view name) {
  // With no dot, rfind gives npos and substr keeps the whole name. For example, "a.b.json" gives
  // "a.b".
  return name.substr(0, name.rfind('.'));
}

} // namespace

bool has_json_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  // A trailing dot makes dot + 1 equal to the size, so the suffix is empty and fails the
  // comparison.
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "json";
}

std::expected<JsonValue, std::string> collect_maps(const std::filesystem::path& app_data_folder) {
  JsonValue maps = JsonValue::object();
  const std::filesystem::path maps_folder = app_data_folder / "maps";
  auto worlds = list_folder(maps_folder);
  if (!worlds) return maps; // most often: nothing was ever saved
  for (const std::string& world : *worlds) {
    const std::filesystem::path world_folder = maps_folder / world;
    if (!is_folder(world_folder)) continue;
    auto entries = list_folder(world_folder);
    if (!entries) return std::unexpected(std::move(entries.error().text));
    for (const std::string& entry : *entries) {
      if (!has_json_extension(entry)) continue;
      const std::string_view character = without_extension(entry);
      if (!is_valid_utf8(world) || !is_valid_utf8(character)) continue;
      auto text = read_file_text(world_folder / entry);
      if (!text) return std::unexpected(std::move(text.error().text));
      // A document that the reader refuses (a nesting past its limit included) is passed over.
      auto map = read_json(*text);
      if (!map) continue;
      // Each key joins the world folder and the name, so world "west" with "hero.json" gives
      // "west/hero". Two files that give the same key keep whichever comes later in the listing.
      maps[world + "/" + std::string(character)] = std::move(*map);
    }
  }
  return maps;
}

std::expected<JsonValue, std::string> add_maps(JsonValue document, JsonValue maps) {
  if (!document.is_object()) return std::unexpected(std::string(export_without_sections_text));
  auto sections = document.find("sections");
  if (sections == document.end() || !sections->is_object())
    return std::unexpected(std::string(export_without_sections_text));
  (*sections)["maps"] = std::move(maps);
  return document;
}

} // namespace quorath

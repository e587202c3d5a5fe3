/*
 * Builds the sorted family list from three sources merged in a map keyed by lower-cased name:
 * database faces first, then bitmap families only under keys not yet taken, then the built-in
 * entry, which overwrites its key. A database face contributes only its first family name. The
 * first face seen under a key sets the name shown, and any monospaced or in-memory face under that
 * key marks the whole family monospace.
 */
#include <algorithm>
#include <map>

#include "glyphs/family_names.hpp"
#include "glyphs/glyph_engine.hpp"

namespace quorath {
namespace {

// Point sizes of the 96 dpi strikes, or of all strikes when none has 96; ascending, no repeats.
std::vector<std::uint32_t> bitmap_family_sizes(const BitmapFamily& family) {
  // Example: strikes at 96, 96 and 120 dpi with point sizes 10, 12 and 10 give 10 and 12; with no
  // 96 dpi strike, all three strikes count.
  const bool any_96 =
      std::ranges::any_of(family.strikes, [](const BitmapStrike& s) { return s.vertical_resolution == 96; });
  std::vector<std::uint32_t> sizes;
  for (const auto& strike : family.strikes) {
    if (!any_96 || strike.vertical_resolution == 96) sizes.push_back(strike.nominal_point_size);
  }
  std::ranges::sort(sizes);
  sizes.erase(std::ranges::unique(sizes).begin(), sizes.end());
  return sizes;
}

} // namespace

std::vector<FontFamily> list_families(const GlyphEngine& engine) {
  std::map<std::string, FontFamily> entries;
  for (const auto& face : engine.database.faces()) {
    if (face.families.empty()) continue;
    const std::string& primary = face.families.front();
    auto [entry, added] = entries.try_emplace(lowercase_family_name(primary));
    if (added) {
      entry->second.name = primary;
      if (family_names_equal(primary, embedded_family_name))
        entry->second.sizes = std::vector<std::uint32_t>{12};
    }
    if (face.monospaced || face.held_in_memory()) entry->second.monospace = true;
  }
  for (const auto& family : engine.bitmap_families) {
    auto [entry, added] = entries.try_emplace(lowercase_family_name(family.name));
    if (!added) continue; // a database family of the same name hides the bitmap family here
    entry->second.name = family.name;
    entry->second.sizes = bitmap_family_sizes(family);
    // One proportional strike makes the family not monospace; an empty strike list gives true.
    entry->second.monospace = std::ranges::all_of(family.strikes, &BitmapStrike::monospace);
  }
  FontFamily builtin = builtin_family_entry();
  entries.insert_or_assign(lowercase_family_name(builtin.name), std::move(builtin));

  std::vector<FontFamily> families;
  families.reserve(entries.size());
  for (auto& [key, entry] : entries) families.push_back(std::move(entry));
  sort_family_list(families);
  return families;
}

void sort_family_list(std::vector<FontFamily>& families) {
  // The sort is stable, so entries whose lower-cased names are equal keep their order.
  std::ranges::stable_sort(families, {}, [](const FontFamily& f) { return lowercase_family_name(f.name); });
}

} // namespace quorath

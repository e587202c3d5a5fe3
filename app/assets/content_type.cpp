/*
 * Maps a path to the MIME type it is served with and to whether its format is compressed already,
 * from one table keyed by extension. Both public functions share find_type, which takes the text
 * after the last '/', cuts it from its last '.' on, and compares that case-sensitively with each
 * entry in turn.
 */
#include "app/assets/content_type.hpp"

#include <array>
#include <utility>

namespace quorath {
namespace {

struct TypeOfExtension {
  std::string_view extension;
  std::string_view type;
  // True for formats that carry their own compression.
  bool precompressed;
};

constexpr std::array kTypes{
    TypeOfExtension{".html", "text/html", false},        TypeOfExtension{".js", "text/javascript", false},
    TypeOfExtension{".mjs", "text/javascript", false},   TypeOfExtension{".css", "text/css", false},
    TypeOfExtension{".json", "application/json", false}, TypeOfExtension{".map", "application/json", false},
    TypeOfExtension{".svg", "image/svg+xml", false},     TypeOfExtension{".txt", "text/plain", false},
    TypeOfExtension{".ttf", "font/ttf", false},          TypeOfExtension{".otf", "font/otf", false},
    TypeOfExtension{".ico", "image/x-icon", false},      TypeOfExtension{".wasm", "application/wasm", false},
    TypeOfExtension{".png", "image/png", true},          TypeOfExtension{".jpg", "image/jpeg", true},
    TypeOfExtension{".jpeg", "image/jpeg", true},        TypeOfExtension{".gif", "image/gif", true},
    TypeOfExtension{".webp", "image/webp", true},        TypeOfExtension{".woff", "font/woff", true},
    TypeOfExtension{".woff2", "font/woff2", true},       TypeOfExtension{".mp3", "audio/mpeg", true},
    TypeOfExtension{".ogg", "audio/ogg", true},
};

const TypeOfExtension* find_type(std::string_view path) {
  const auto slash = path.rfind('/');
  // A dot in a directory name is ignored, so "/a.b/c" has no extension and gets the default type.
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  // The dot is kept, so "/x/app.min.js" gives ".js"; ".PNG" matches no entry and falls back to
  // "application/octet-stream" and not precompressed.
  const auto extension = name.substr(dot);
  for (const auto& entry : kTypes)
    if (entry.extension == extension) return &entry;
  return nullptr;
}

} // namespace

std::string_view content_type_of(std::string_view path) {
  const auto* entry = find_type(path);
  return entry ? entry->type : "application/octet-stream";
}

bool is_precompressed(std::string_view path) {
  const auto* entry = find_type(path);
  return entry && entry->precompressed;
}

} // namespace quorath

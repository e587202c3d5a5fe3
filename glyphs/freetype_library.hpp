#pragma once

// RAII ownership of FreeType libraries and faces. Each open face holds one reference on the
// library that opened it, so a library lives until its last face is gone.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

namespace quorath {

// How a FreeType library is created; tests replace it to make the start of the glyph thread fail.
using NewLibraryFunction = FT_Error (*)(FT_Memory memory, FT_Library* library);

// The memory callbacks every library of ours uses: plain allocate, free and reallocate.
FT_Memory freetype_memory();

enum class TrueTypeInterpreter : std::uint8_t {
  Default,
  Version35, // the classic hinting of monochrome rendering
};

class FreetypeLibrary {
 public:
  // FT_New_Library with our memory callbacks, then the default modules and, when asked for,
  // the TrueType interpreter version (whose result is ignored, as older builds lack it).
  [[nodiscard]] static std::expected<FreetypeLibrary, FT_Error> create(
      TrueTypeInterpreter interpreter, NewLibraryFunction new_library = FT_New_Library);

  FreetypeLibrary(FreetypeLibrary&& other) noexcept : m_library(std::exchange(other.m_library, nullptr)) {}
  FreetypeLibrary& operator=(FreetypeLibrary&& other) noexcept;
  FreetypeLibrary(const FreetypeLibrary&) = delete;
  FreetypeLibrary& operator=(const FreetypeLibrary&) = delete;
  ~FreetypeLibrary();

  FT_Library get() const { return m_library; }

 private:
  explicit FreetypeLibrary(FT_Library library) : m_library(library) {}
  FT_Library m_library = nullptr;
};

// Gives a library reference back; a failure is an impossible state of the glyph thread.
void drop_library_reference(FT_Library library);

// An open face with its own reference on its library and, for a face read from memory, the
// bytes it reads in place. Released in the order face, library reference, bytes.
class FreetypeFace {
 public:
  [[nodiscard]] static std::expected<FreetypeFace, std::string> open_file(FT_Library library,
                                                                          const std::filesystem::path& path,
                                                                          FT_Long face_index);
  [[nodiscard]] static std::expected<FreetypeFace, std::string> open_memory(FT_Library library,
                                                                            std::vector<std::uint8_t> bytes,
                                                                            FT_Long face_index);

  FreetypeFace(FreetypeFace&& other) noexcept;
  FreetypeFace& operator=(FreetypeFace&& other) noexcept;
  FreetypeFace(const FreetypeFace&) = delete;
  FreetypeFace& operator=(const FreetypeFace&) = delete;
  ~FreetypeFace();

  FT_Face get() const { return m_face; }
  FT_Face operator->() const { return m_face; }

 private:
  FreetypeFace(FT_Face face, FT_Library library, std::unique_ptr<std::vector<std::uint8_t>> bytes)
      : m_face(face), m_library(library), m_bytes(std::move(bytes)) {}
  void release();

  FT_Face m_face = nullptr;
  FT_Library m_library = nullptr;
  std::unique_ptr<std::vector<std::uint8_t>> m_bytes;
};

// A path FreeType can be given: valid UTF-8 without a NUL byte.
bool path_is_freetype_safe(const std::string& path);

} // namespace quorath

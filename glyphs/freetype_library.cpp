/*
 * Implements the RAII wrappers. Every library is created with one shared set of malloc-based
 * memory callbacks. Faces are opened from a checked path or from owned bytes, and each successful
 * open adds a library reference that the face gives back on release. FreetypeLibrary owns the
 * creating reference, and the library is destroyed only when the last reference, its own or a
 * face's, is dropped.
 */
#include "glyphs/freetype_library.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include FT_MODULE_H
#include FT_DRIVER_H

#include "glyphs/freetype_error.hpp"
#include "glyphs/utf8.hpp"

namespace quorath {
namespace {

void* allocate(FT_Memory, long size) {
  return std::malloc(static_cast<std::size_t>(size));
}
void release_block(FT_Memory, void* block) {
  std::free(block);
}
void* reallocate(FT_Memory, long, long new_size, void* block) {
  // The old size is not needed, because realloc knows the block's size itself.
  return std::realloc(block, static_cast<std::size_t>(new_size));
}

// Every library shares this record; it carries no user data, so a single static record serves them
// all.
FT_MemoryRec_ memory_record{nullptr, allocate, release_block, reallocate};

} // namespace

FT_Memory freetype_memory() {
  return &memory_record;
}

std::expected<FreetypeLibrary, FT_Error> FreetypeLibrary::create(TrueTypeInterpreter interpreter,
                                                                 NewLibraryFunction new_library) {
  FT_Library library = nullptr;
  // On failure nothing was created, so the FreeType error itself is returned.
  if (FT_Error error = new_library(freetype_memory(), &library)) return std::unexpected(error);
  // The default modules must come first, because the interpreter property names the truetype
  // module, which exists only once they are added.
  FT_Add_Default_Modules(library);
  if (interpreter == TrueTypeInterpreter::Version35) {
    FT_UInt version = TT_INTERPRETER_VERSION_35;
    FT_Property_Set(library, "truetype", "interpreter-version", &version);
  }
  return FreetypeLibrary(library);
}

FreetypeLibrary& FreetypeLibrary::operator=(FreetypeLibrary&& other) noexcept {
  if (this != &other) {
    // Drops this object's own reference before taking over, and leaves other empty so that its
    // destructor does nothing.
    if (m_library) drop_library_reference(m_library);
    m_library = std::exchange(other.m_library, nullptr);
  }
  return *this;
}

FreetypeLibrary::~FreetypeLibrary() {
  if (m_library) drop_library_reference(m_library);
}

void drop_library_reference(FT_Library library) {
  // FT_Done_Library fails only for a handle that is not a library, which our ownership rules
  // out. Destructors cannot end the glyph thread, so the impossible case is only reported.
  if (FT_Done_Library(library) != 0) std::fputs("Failed to drop library\n", stderr);
}

bool path_is_freetype_safe(const std::string& path) {
  return path.find('\0') == std::string::npos && is_valid_utf8(path);
}

std::expected<FreetypeFace, std::string> FreetypeFace::open_file(FT_Library library,
                                                                 const std::filesystem::path& path,
                                                                 FT_Long face_index) {
  const std::string& native = path.native();
  // A rejected path never reaches FreeType and returns the fixed invalid-path text.
  if (!path_is_freetype_safe(native)) return std::unexpected(std::string(invalid_path_text));
  FT_Face face = nullptr;
  if (FT_Error error = FT_New_Face(library, native.c_str(), face_index, &face)) {
    return std::unexpected(std::string(freetype_error_text(error)));
  }
  // The reference is taken only after the face has opened, so a failed open leaves the count
  // unchanged.
  if (FT_Reference_Library(library) != 0) glyph_thread_fatal("Failed to reference library");
  return FreetypeFace(face, library, nullptr);
}

std::expected<FreetypeFace, std::string> FreetypeFace::open_memory(FT_Library library,
                                                                   std::vector<std::uint8_t> bytes,
                                                                   FT_Long face_index) {
  // The bytes are boxed and moved into the face, since FreeType reads them in place for the face's
  // whole life.
  auto owned = std::make_unique<std::vector<std::uint8_t>>(std::move(bytes));
  FT_Face face = nullptr;
  if (FT_Error error = FT_New_Memory_Face(library, owned->data(), static_cast<FT_Long>(owned->size()),
                                          face_index, &face)) {
    return std::unexpected(std::string(freetype_error_text(error)));
  }
  if (FT_Reference_Library(library) != 0) glyph_thread_fatal("Failed to reference library");
  return FreetypeFace(face, library, std::move(owned));
}

FreetypeFace::FreetypeFace(FreetypeFace&& other) noexcept
    : m_face(std::exchange(other.m_face, nullptr)),
      m_library(std::exchange(other.m_library, nullptr)),
      m_bytes(std::move(other.m_bytes)) {}

FreetypeFace& FreetypeFace::operator=(FreetypeFace&& other) noexcept {
  if (this != &other) {
    release();
    m_face = std::exchange(other.m_face, nullptr);
    m_library = std::exchange(other.m_library, nullptr);
    m_bytes = std::move(other.m_bytes);
  }
  return *this;
}

FreetypeFace::~FreetypeFace() {
  release();
}

void FreetypeFace::release() {
  if (m_face) {
    // The face goes first, while its library is still alive and its bytes are still readable; a
    // failure is only reported, because destructors run this.
    if (FT_Done_Face(m_face) != 0) std::fputs("Failed to drop face\n", stderr);
    m_face = nullptr;
  }
  if (m_library) {
    drop_library_reference(m_library);
    m_library = nullptr;
  }
  m_bytes.reset();
}

} // namespace quorath

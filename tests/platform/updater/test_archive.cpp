/*
 * Turns a list of TarEntry values into the bytes of a gzip-compressed pax tar archive held in
 * memory. A libarchive writer passes each compressed byte to a callback that appends it to `out`.
 * Each entry's header is built from its kind, and only files carry data. The writer is closed
 * before `out` is returned, because the last compressed bytes arrive on close.
 */
#include "tests/platform/updater/test_archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <sys/sysmacros.h>

namespace quorath::test_support {

std::vector<std::uint8_t> make_tar_gz(const std::vector<TarEntry>& entries) {
  std::vector<std::uint8_t> out;
  archive* writer = archive_write_new();
  archive_write_add_filter_gzip(writer);
  archive_write_set_format_pax_restricted(writer);
  // The user pointer is the output vector. Reporting the full length back tells libarchive that
  // every byte was taken.
  archive_write_open(
      writer, &out, nullptr,
      [](archive*, void* user, const void* buffer, size_t length) -> la_ssize_t {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(user);
        bytes->insert(bytes->end(), static_cast<const std::uint8_t*>(buffer),
                      static_cast<const std::uint8_t*>(buffer) + length);
        return static_cast<la_ssize_t>(length);
      },
      nullptr);
  for (const TarEntry& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.path.c_str());
    archive_entry_set_perm(entry, item.mode);
    switch (item.kind) {
      case TarEntry::Kind::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        // The header size must equal the bytes written after it. Other kinds set no size and write
        // no data.
        archive_entry_set_size(entry, static_cast<la_int64_t>(item.data.size()));
        break;
      case TarEntry::Kind::Folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case TarEntry::Kind::Symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, item.target.c_str());
        break;
      case TarEntry::Kind::Hardlink:
        // A hard link is written as a regular-file header that names `target` as the path it links
        // to, with no data of its own.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, item.target.c_str());
        break;
      case TarEntry::Kind::Fifo:
        archive_entry_set_filetype(entry, AE_IFIFO);
        break;
      case TarEntry::Kind::CharDevice:
        archive_entry_set_filetype(entry, AE_IFCHR);
        archive_entry_set_rdev(entry, makedev(1, 3));
        break;
    }
    archive_write_header(writer, entry);
    // An empty file gets only its header, with no data block.
    if (item.kind == TarEntry::Kind::File && !item.data.empty())
      archive_write_data(writer, item.data.data(), item.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  return out;
}

} // namespace quorath::test_support

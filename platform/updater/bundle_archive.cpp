/*
 * Checks and unpacks a gzip-compressed tar update into a folder using libarchive.
 * measure_bundle_archive reads headers only, counting entries and the declared sizes of regular
 * files. unpack_bundle_archive walks the entries once: a path is refused if it is absolute or
 * holds `..`, hard links may only point at regular files already written, symbolic links may not
 * climb above the root, kinds other than files, folders and links are refused, and counts and
 * sizes are capped by the limits. Each accepted entry is written under the canonical root, and the
 * symbolic links are followed on disk once every entry is written.
 */
#include "platform/updater/bundle_archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files/file_io.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

// Deleters that let unique_ptr free a libarchive read or write handle on every return path.
struct ReadDeleter {
  void operator()(archive* handle) const { archive_read_free(handle); }
};
struct WriteDeleter {
  void operator()(archive* handle) const { archive_write_free(handle); }
};

// For example refused("an absolute path", "/x") gives "The update archive holds an absolute path:
// /x".
std::string refused(std::string_view what, std::string_view path) {
  return "The update archive holds " + std::string(what) + ": " + std::string(path);
}

// Adds the system's text for the error number only when the message does not already contain it,
// so "Write failed" becomes "Write failed: <reason>" but a message that already names the reason
// is left as it is.
std::string archive_error(archive* handle) {
  const char* text = archive_error_string(handle);
  std::string error = text ? text : "unknown archive error";
  // The disk writer's texts ("Write failed") leave the reason to the error number.
  if (const int number = archive_errno(handle);
      number > 0 && error.find(std::strerror(number)) == std::string::npos)
    error += ": " + os_error_text(number);
  return error;
}

// Splits on '/', dropping empty and "." parts but keeping "..": "./a//b/." gives {"a", "b"}, and
// "" gives no parts.
std::vector<std::string> components_of(std::string_view path) {
  std::vector<std::string> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// The entry's path as components below the bundle root, or why it is refused.
std::expected<std::vector<std::string>, std::string> entry_components(std::string_view path) {
  // Tested before splitting, because components_of drops the empty part before a leading slash and
  // "/x" would otherwise look like "x".
  if (path.starts_with('/')) return std::unexpected(refused("an absolute path", path));
  auto parts = components_of(path);
  // Any ".." is refused, even one that stays inside, such as "a/../b".
  for (const std::string& part : parts) {
    if (part == "..") return std::unexpected(refused("a path with a `..` component", path));
  }
  return parts;
}

// {"a", "b"} gives "a/b"; no parts give "", which is how the caller spots the root entry.
std::string joined(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
  return path;
}

// A symbolic link stays inside when its target, read from the link's own folder, never climbs
// above the bundle root. Links through other links are checked again once everything is unpacked.
bool symlink_stays_inside(const std::vector<std::string>& link, std::string_view target) {
  if (target.empty() || target.starts_with('/')) return false;
  // The walk starts in the link's own folder; the caller only passes a non-empty path. For link
  // {"bin", "tool"} the position starts at {"bin"}: target "../lib/x" pops to {} and pushes "lib"
  // and "x", so it stays inside, while "../../x" finds the position empty at the second ".." and
  // is refused.
  std::vector<std::string> position(link.begin(), link.end() - 1);
  for (const std::string& part : components_of(target)) {
    if (part != "..") {
      position.push_back(part);
    } else if (position.empty()) {
      return false;
    } else {
      position.pop_back();
    }
  }
  return true;
}

bool lies_within(const fs::path& path, const fs::path& root) {
  // Component-wise prefix test, so root "/a/b" does not contain "/a/bc": the components "b" and
  // "bc" differ.
  auto [root_end, path_end] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return root_end == root.end();
}

// After unpacking: every symbolic link, followed as the system follows it, ends inside.
std::expected<void, std::string> check_links_resolve_inside(const fs::path& root,
                                                            const std::vector<std::string>& links) {
  for (const std::string& link : links) {
    std::error_code error;
    // weakly_canonical follows the links that exist on disk; a resolution error counts as a link
    // that leaves.
    const fs::path resolved = fs::weakly_canonical(root / link, error);
    if (error || !lies_within(resolved, root))
      return std::unexpected(refused("a link that leaves the bundle", link));
  }
  return {};
}

std::expected<void, std::string> copy_data(archive* reader, archive* writer, std::string_view path,
                                           std::uint64_t& total, const ArchiveLimits& limits,
                                           std::uint64_t entry_limit) {
  // `written` counts this entry's bytes, while `total` runs across all entries through the
  // caller's reference.
  std::uint64_t written = 0;
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int status = archive_read_data_block(reader, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return {};
    // Warnings pass; only the failure codes below ARCHIVE_WARN stop the copy.
    if (status < ARCHIVE_WARN)
      return std::unexpected("The update archive is damaged: " + archive_error(reader));
    // Both limits are checked after adding a block and before writing it, so the block that
    // crosses a limit is never written; the counts come from the data actually read, not the
    // header size.
    written += size;
    total += size;
    if (written > entry_limit) return std::unexpected(refused("an oversized entry", path));
    if (total > limits.max_total_bytes) return std::unexpected(refused("more data than allowed, at", path));
    // The disk writer reports a failed write (a full disk) only as a warning.
    if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_OK)
      return std::unexpected("Could not write the update: " + archive_error(writer));
  }
}

} // namespace

std::expected<ArchiveSize, std::string> measure_bundle_archive(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<archive, ReadDeleter> reader(archive_read_new());
  if (!reader) return std::unexpected(std::string("out of memory for the archive reader"));
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    return std::unexpected("The update archive is not a gzip-compressed tar archive: " +
                           archive_error(reader.get()));
  ArchiveSize size;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    // Reading the next header skips the current entry's data, so the whole archive is walked
    // without unpacking anything.
    if (status == ARCHIVE_EOF) return size;
    if (status < ARCHIVE_WARN)
      return std::unexpected("The update archive is not a gzip-compressed tar archive: " +
                             archive_error(reader.get()));
    ++size.entries;
    // Entries whose size is unset or zero, and every non-regular entry, add no bytes.
    if (archive_entry_filetype(entry) == AE_IFREG && archive_entry_size_is_set(entry) &&
        archive_entry_size(entry) > 0)
      size.bytes += static_cast<std::uint64_t>(archive_entry_size(entry));
  }
}

std::expected<void, std::string> unpack_bundle_archive(std::span<const std::uint8_t> bytes,
                                                       const fs::path& folder, const ArchiveLimits& limits) {
  std::error_code error;
  // Without symbolic links in the root's own path, the secure-symlink check of the writer
  // concerns the archive's entries only.
  const fs::path root = fs::canonical(folder, error);
  if (error) return std::unexpected("Could not open the unpack folder: " + error.message());

  std::unique_ptr<archive, ReadDeleter> reader(archive_read_new());
  std::unique_ptr<archive, WriteDeleter> writer(archive_write_disk_new());
  if (!reader || !writer) return std::unexpected(std::string("out of memory for the archive reader"));
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  // Beside the checks below, the disk writer is told to refuse `..` in paths and writing through
  // existing symbolic links.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    return std::unexpected("The update archive is not a gzip-compressed tar archive: " +
                           archive_error(reader.get()));

  // regular_files holds the joined paths of regular files already accepted, the only allowed
  // hard-link targets; links holds symbolic links for the check after unpacking.
  std::set<std::string> regular_files;
  std::vector<std::string> links;
  std::uint64_t total = 0;
  std::size_t count = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN)
      return std::unexpected("The update archive is not a gzip-compressed tar archive: " +
                             archive_error(reader.get()));
    // Counted before the check, so with max_entries 3 the third entry is accepted and the fourth
    // refused; the skipped root entry counts too.
    if (++count > limits.max_entries)
      return std::unexpected(std::string("The update archive holds too many entries"));

    const char* raw_path = archive_entry_pathname(entry);
    if (!raw_path) return std::unexpected(std::string("The update archive holds an entry without a path"));
    auto parts = entry_components(raw_path);
    if (!parts) return std::unexpected(parts.error());
    const std::string path = joined(*parts);
    const mode_t type = archive_entry_filetype(entry);
    const char* hardlink = archive_entry_hardlink(entry);
    // "./" and "." split into no parts, so only a folder entry may have an empty path.
    if (path.empty()) {
      if (type == AE_IFDIR) continue; // "./", the bundle root itself
      return std::unexpected(refused("an entry without a name", raw_path));
    }

    // Hard-link entries are handled before the file-type branches, and the data copy below is
    // skipped for them.
    if (hardlink) {
      auto target = entry_components(hardlink);
      if (!target) return std::unexpected(refused("a link that leaves the bundle", path));
      // Only to a file this archive has already written, whose path has no links in it.
      if (!regular_files.contains(joined(*target)))
        return std::unexpected(refused("a hard link to no file of the bundle", path + " -> " + hardlink));
      // The target is rewritten to its absolute path under the root, as the entry's own path is
      // below.
      archive_entry_set_hardlink(entry, (root / joined(*target)).c_str());
    } else if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (!target || !symlink_stays_inside(*parts, target))
        return std::unexpected(
            refused("a link that leaves the bundle", path + " -> " + (target ? target : "")));
      // Links are only followed once every entry exists on disk, since a link may point through
      // one written later.
      links.push_back(path);
    } else if (type == AE_IFREG) {
      // The declared size is checked up front; copy_data checks the bytes actually read again.
      if (archive_entry_size_is_set(entry) &&
          static_cast<std::uint64_t>(archive_entry_size(entry)) > limits.max_entry_bytes)
        return std::unexpected(refused("an oversized entry", path));
      // Recorded only after passing the checks, so a hard link must come after its target in the
      // archive.
      regular_files.insert(path);
    } else if (type != AE_IFDIR) {
      return std::unexpected(refused("a device, fifo or socket", path));
    }

    // The writer receives an absolute path under the canonical root instead of the archive's
    // relative path.
    archive_entry_set_pathname(entry, (root / path).c_str());
    // Keeps owner rwx and group/other r-x, drops the set-id and sticky bits, and adds owner write:
    // 04777 becomes 0755 and 0444 becomes 0644.
    archive_entry_set_perm(entry, (archive_entry_perm(entry) & 0755) | 0200);
    // Here a warning already counts as failure, since the disk writer reports some failed writes
    // only as warnings.
    if (archive_write_header(writer.get(), entry) < ARCHIVE_OK)
      return std::unexpected("Could not write the update: " + archive_error(writer.get()));
    // Only regular files that are not hard links carry data; folders and links have none to copy.
    if (type == AE_IFREG && !hardlink) {
      if (auto copied = copy_data(reader.get(), writer.get(), path, total, limits, limits.max_entry_bytes);
          !copied)
        return copied;
    }
    if (archive_write_finish_entry(writer.get()) < ARCHIVE_OK)
      return std::unexpected("Could not write the update: " + archive_error(writer.get()));
  }
  // Closing the writer can still fail, so it is checked before the links are followed.
  if (archive_write_close(writer.get()) < ARCHIVE_OK)
    return std::unexpected("Could not write the update: " + archive_error(writer.get()));
  return check_links_resolve_inside(root, links);
}

} // namespace quorath

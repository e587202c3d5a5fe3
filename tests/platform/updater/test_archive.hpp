/*
 * One TarEntry describes one archive member by kind, path, content or link target, and permission
 * bits; make_tar_gz turns a list of them into archive bytes. The static constructors fill the
 * fields in member order and give each kind its usual mode, so each unusual entry takes one call.
 */
#pragma once
// Builds gzip-compressed tar archives entry by entry, hostile ones included, for the unpacking
// tests.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorath::test_support {

struct TarEntry {
  enum class Kind { File, Folder, Symlink, Hardlink, Fifo, CharDevice };
  Kind kind{Kind::File};
  std::string path;
  std::string data;   // a file's bytes
  std::string target; // a link's target
  // Permission bits only, in octal; the file type comes from `kind`.
  unsigned mode{0644};

  static TarEntry file(std::string path, std::string data = "", unsigned mode = 0644) {
    return {Kind::File, std::move(path), std::move(data), "", mode};
  }
  static TarEntry folder(std::string path) { return {Kind::Folder, std::move(path), "", "", 0755}; }
  static TarEntry symlink(std::string path, std::string target) {
    return {Kind::Symlink, std::move(path), "", std::move(target), 0777};
  }
  static TarEntry hardlink(std::string path, std::string target) {
    return {Kind::Hardlink, std::move(path), "", std::move(target), 0644};
  }
  static TarEntry fifo(std::string path) { return {Kind::Fifo, std::move(path), "", "", 0644}; }
  static TarEntry device(std::string path) { return {Kind::CharDevice, std::move(path), "", "", 0644}; }
};

std::vector<std::uint8_t> make_tar_gz(const std::vector<TarEntry>& entries);

} // namespace quorath::test_support

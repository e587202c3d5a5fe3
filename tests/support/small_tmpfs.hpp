#pragma once
// A small, nearly empty file system of its own for a test of a full device: a tmpfs of the given
// size (and, optionally, number of files) mounted on a fresh folder, unmounted at the end.
// Mounting needs root; without it `mounted()` is false and the test skips.
#include <sys/mount.h>

#include <cstddef>
#include <string>

#include "tests/support/temp_folder.hpp"

namespace quorath::test_support {

class SmallTmpfs {
 public:
  explicit SmallTmpfs(std::size_t kibibytes, std::size_t inodes = 0) : m_folder("quorath-tmpfs") {
    std::string options = "size=" + std::to_string(kibibytes) + "k";
    if (inodes > 0) options += ",nr_inodes=" + std::to_string(inodes);
    m_mounted = !m_folder.path().empty() &&
                ::mount("tmpfs", m_folder.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallTmpfs() {
    if (m_mounted) ::umount2(m_folder.path().c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return m_mounted; }
  const std::filesystem::path& path() const { return m_folder.path(); }

 private:
  TempFolder m_folder;
  bool m_mounted{false};
};

} // namespace quorath::test_support

/*
 * Reads a bundle's manifest and checks the bundle folder against it. read_bundle_manifest yields
 * the listed paths. check_only_bundle_files walks the folder and accepts only the manifest, the
 * listed paths and real folders that lead to them, failing on the first other entry it meets.
 */
#include "platform/updater/bundle_manifest.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

namespace quorath {
namespace {

namespace fs = std::filesystem;

// Every folder on the way to a listed file.
std::set<std::string> folders_of(const std::set<std::string>& files) {
  std::set<std::string> folders;
  for (const std::string& file : files) {
    // For "bin/lib/x.so" this adds "bin" and "bin/lib"; a file at the root adds nothing.
    for (auto slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1))
      folders.insert(file.substr(0, slash));
  }
  return folders;
}

} // namespace

std::expected<std::set<std::string>, std::string> read_bundle_manifest(const fs::path& bundle) {
  std::ifstream file(bundle / bundle_manifest_name);
  if (!file) return std::unexpected("it has no " + std::string(bundle_manifest_name));
  std::set<std::string> paths;
  for (std::string line; std::getline(file, line);) {
    // Blank lines are skipped, and repeated lines collapse in the set.
    if (line.empty()) continue;
    // Refuses absolute paths and a `..` component at the start or between slashes.
    if (line.starts_with('/') || line == ".." || line.starts_with("../") ||
        line.find("/../") != std::string::npos)
      return std::unexpected("its " + std::string(bundle_manifest_name) + " is damaged");
    paths.insert(line);
  }
  // bad() separates a read error from the normal end of the file, which sets only eof and fail.
  if (file.bad()) return std::unexpected("its " + std::string(bundle_manifest_name) + " cannot be read");
  return paths;
}

std::expected<void, std::string> check_only_bundle_files(const fs::path& bundle) {
  auto files = read_bundle_manifest(bundle);
  if (!files) return std::unexpected(files.error());
  const std::set<std::string> folders = folders_of(*files);
  std::error_code error;
  fs::recursive_directory_iterator entries(bundle, fs::directory_options::none, error);
  for (; !error && entries != fs::recursive_directory_iterator(); entries.increment(error)) {
    // The generic form uses '/', so paths compare equal to the manifest's lines.
    const std::string path = entries->path().lexically_relative(bundle).generic_string();
    if (path == bundle_manifest_name || files->contains(path)) {
      // A listed path is accepted whole: the walk does not descend into it, so a listed folder's
      // contents are not checked.
      entries.disable_recursion_pending();
      continue;
    }
    // The walk does not follow symbolic links to folders, and such a link counts as another entry
    // unless it is listed.
    const bool folder = entries->is_directory(error) && !entries->is_symlink(error);
    if (folder && folders.contains(path)) continue;
    return std::unexpected("it also holds " + path);
  }
  if (error) return std::unexpected("it cannot be read: " + error.message());
  return {};
}

} // namespace quorath

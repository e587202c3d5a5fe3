#pragma once
// The update a check found, as the update facility gives it: the program reads the offered
// version and the notes; the rest is the facility's own, used to download and install it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorath {

struct UpdateOffer {
  std::string version; // the new release's semantic version
  std::optional<std::string> notes;
  std::string running_version;
  std::optional<std::string> pub_date;
  std::string download_url;
  std::string signature;                                    // base64 text of a minisign signature file
  std::optional<std::uint64_t> unpacked_bytes;              // what the bundle takes on disk, when told
  std::vector<std::pair<std::string, std::string>> headers; // none are configured
  std::optional<std::string> proxy;                         // none is configured
  std::optional<std::chrono::seconds> timeout;              // none is configured
};

} // namespace quorath

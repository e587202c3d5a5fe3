#pragma once
// The update facility: asks the configured endpoint for the latest release, and downloads,
// verifies and installs an offer. Every failure is the error's display text. The steps block;
// the commands run them on the runtime's blocking pool.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/config/updater_settings.hpp"
#include "app/updates/update_offer.hpp"
#include "platform/updater/bundle_archive.hpp"

namespace quorath {

inline constexpr std::string_view no_endpoints_text = "Updater does not have any endpoints set.";
inline constexpr std::string_view insecure_endpoint_text =
    "The configured updater endpoint must use a secure protocol like `https`.";
inline constexpr std::string_view no_extract_path_text = "Failed to determine updater package extract path.";
// A build made without an update server of its own (the endpoint is on the reserved .invalid
// domain, which never resolves) asks nobody.
inline constexpr std::string_view updates_not_set_up_text = "updates are not set up in this build";
// The bundle's program, at the root of the bundle folder and of the update archive.
inline constexpr std::string_view bundle_program_name = "quorath-client";
// The windowed client beside it, in builds that have one: an update must bring it along.
inline constexpr std::string_view bundle_desktop_program_name = "quorath-client-desktop";

// What the facility is set up with: the updater settings, the limits on what it reads, and the
// program whose folder is the installed bundle. Registered as managed state at start.
struct UpdateFacility {
  UpdaterSettings settings;
  std::filesystem::path running_program; // empty when unknown
  std::size_t max_release_bytes{1u << 20};
  std::size_t max_archive_bytes{512u << 20};
  ArchiveLimits unpack_limits{};
};

class UpdateChecker {
 public:
  // Fails when there is no endpoint or one is not https.
  [[nodiscard]] static std::expected<UpdateChecker, std::string> create(const UpdateFacility& facility,
                                                                        std::string running_version);

  // An offer when an endpoint announces a newer version than the running one; none otherwise.
  [[nodiscard]] std::expected<std::optional<UpdateOffer>, std::string> check() const;
  // What can be known about the installed bundle before the download: that it can be replaced
  // and that the offer's bundle fits beside it.
  [[nodiscard]] std::expected<void, std::string> prepare_install(const UpdateOffer& offer) const;
  // The whole archive of the offer.
  [[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> download(
      const UpdateOffer& offer) const;
  // The offer's signature of the archive, by the configured key.
  [[nodiscard]] std::expected<void, std::string> verify(std::span<const std::uint8_t> archive,
                                                        const UpdateOffer& offer) const;
  // The installed bundle replaced by the archive's.
  [[nodiscard]] std::expected<void, std::string> install(std::span<const std::uint8_t> archive) const;

 private:
  UpdateChecker(UpdateFacility facility, std::string running_version)
      : m_facility(std::move(facility)), m_running_version(std::move(running_version)) {}

  // The installed bundle: the folder of the running program.
  [[nodiscard]] std::expected<std::filesystem::path, std::string> bundle() const;

  UpdateFacility m_facility;
  std::string m_running_version;
};

// The facility's name and version, sent as the user-agent of every request.
[[nodiscard]] std::string updater_user_agent();

// Whether the address is the placeholder of a build that has no update server.
[[nodiscard]] bool is_placeholder_endpoint(std::string_view url);

} // namespace quorath

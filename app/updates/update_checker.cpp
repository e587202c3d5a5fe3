/*
 * UpdateChecker is created only when every endpoint uses https and not every endpoint is a
 * placeholder. check asks the endpoints in turn for a release description and turns the first
 * newer release into an UpdateOffer. From an offer, download fetches the archive, verify checks
 * its minisign signature against the configured public key, prepare_install checks that the bundle
 * can be replaced, and install swaps the bundle's programs. The bundle is the parent folder of the
 * running program. Every step reports failure as error text.
 */
#include "app/updates/update_checker.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "app/config/program_config.hpp"
#include "base/client_version.hpp"
#include "app/config/semantic_version.hpp"
#include "app/updates/release_description.hpp"
#include "platform/updater/bundle_checks.hpp"
#include "platform/updater/bundle_swap.hpp"
#include "platform/updater/http_reason.hpp"
#include "platform/updater/https_get.hpp"
#include "platform/updater/minisign.hpp"

namespace quorath {
namespace {

bool is_https(std::string_view url) {
  return url.starts_with("https://");
}

bool success(long status) {
  // Only 2xx counts as success. A 204 would pass here too, so check handles it first.
  return status >= 200 && status <= 299;
}

bool has_header(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
  // Header names are compared ASCII case-insensitively, so an offer header "accept" also keeps the
  // default Accept from being added.
  return std::ranges::any_of(headers, [name](const auto& header) {
    return std::ranges::equal(header.first, name, [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  });
}

} // namespace

bool is_placeholder_endpoint(std::string_view url) {
  if (!url.starts_with("https://")) return false;
  url.remove_prefix(std::string_view("https://").size());
  // The host ends at the first port, path, query or fragment delimiter; with none of these, npos
  // takes the rest of the text.
  std::string_view host = url.substr(0, url.find_first_of(":/?#"));
  if (host.ends_with('.')) host.remove_suffix(1);
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  std::string folded(host.size(), '\0');
  std::ranges::transform(host, folded.begin(), lower);
  return folded == "invalid" || folded.ends_with(".invalid");
}

std::string updater_user_agent() {
  return "quorath-updater/" + std::string(client_version);
}

std::expected<UpdateChecker, std::string> UpdateChecker::create(const UpdateFacility& facility,
                                                                std::string running_version) {
  // The checks run in this order, so a list holding one http endpoint is reported as insecure even
  // when the others are placeholders.
  if (facility.settings.endpoints.empty()) return std::unexpected(std::string(no_endpoints_text));
  if (!std::ranges::all_of(facility.settings.endpoints, is_https))
    return std::unexpected(std::string(insecure_endpoint_text));
  // One real endpoint among placeholders is enough to create the checker. The placeholders stay in
  // the list, and check still tries them.
  if (std::ranges::all_of(facility.settings.endpoints, is_placeholder_endpoint))
    return std::unexpected(std::string(updates_not_set_up_text));
  return UpdateChecker(facility, std::move(running_version));
}

std::expected<std::optional<UpdateOffer>, std::string> UpdateChecker::check() const {
  // What an interrupted install left beside the bundle goes at the next check.
  if (auto folder = bundle()) remove_stale_update_folders(*folder);
  // The running version is parsed at every check, so a version that is not semantic shows up only
  // here and not at create.
  auto running = parse_semantic_version(m_running_version);
  if (!running) return std::unexpected("the running version is not a semantic version: " + running.error());
  // Holds only the reason of the last endpoint that failed. It is returned when no endpoint
  // decides.
  std::string last_error;
  // The first endpoint that answers with a valid description decides.
  for (const std::string& endpoint : m_facility.settings.endpoints) {
    HttpsRequest request;
    request.url = endpoint;
    request.headers = {{"Accept", "application/json"}};
    request.user_agent = updater_user_agent();
    request.max_body_bytes = m_facility.max_release_bytes;
    // The release request uses a fixed 30-second timeout, whereas download takes its timeout from
    // the offer.
    request.timeout = std::chrono::seconds(30);
    auto response = https_get(request);
    if (!response) {
      last_error = response.error();
      continue;
    }
    // A 204 ends the check with no offer, and later endpoints are not asked.
    if (response->status == 204) return std::nullopt; // the endpoint's way of saying "nothing new"
    if (!success(response->status)) {
      // The status code itself is dropped: a non-2xx answer is reported with the generic
      // invalid-release text.
      last_error = invalid_release_text;
      continue;
    }
    auto release = read_release_description(
        std::string_view(reinterpret_cast<const char*>(response->body.data()), response->body.size()));
    if (!release) {
      last_error = release.error();
      continue;
    }
    // An equal or older release ends the check with no offer and stops the loop. For example,
    // running 0.1.13 against a release of 0.1.13 gives none.
    if (compare_precedence(release->version, *running) != std::strong_ordering::greater) return std::nullopt;
    // A newer release without this platform's build is an error rather than "nothing new", and
    // later endpoints are not tried.
    if (!release->download)
      return std::unexpected("The release " + release->version_text + " has no build for " +
                             std::string(update_platform));
    if (!is_https(release->download->url))
      return std::unexpected("The update download must use a secure protocol like `https`: " +
                             release->download->url);
    // The offer's headers, proxy and timeout are left default-constructed here; download reads
    // them.
    UpdateOffer offer;
    offer.version = release->version_text;
    offer.notes = release->notes;
    offer.running_version = m_running_version;
    offer.pub_date = release->pub_date;
    offer.download_url = release->download->url;
    offer.signature = release->download->signature;
    offer.unpacked_bytes = release->download->unpacked_bytes;
    return offer;
  }
  return std::unexpected(last_error);
}

std::expected<std::vector<std::uint8_t>, std::string> UpdateChecker::download(
    const UpdateOffer& offer) const {
  HttpsRequest request;
  request.url = offer.download_url;
  // The offer's own headers come first, and Accept is appended only when none of them names it.
  request.headers = offer.headers;
  request.user_agent = updater_user_agent();
  // The archive has its own size limit, separate from the release description's limit.
  request.max_body_bytes = m_facility.max_archive_bytes;
  request.proxy = offer.proxy;
  if (!has_header(request.headers, "Accept"))
    request.headers.emplace_back("Accept", "application/octet-stream");
  if (offer.timeout) request.timeout = *offer.timeout;
  auto response = https_get(request);
  if (!response) return std::unexpected(response.error());
  // For example, status 404 gives the text with 404 and its reason phrase, inside backticks.
  if (!success(response->status))
    return std::unexpected("`Download request failed with status: " + std::to_string(response->status) + " " +
                           std::string(http_reason_phrase(response->status)) + "`");
  return std::move(response->body);
}

std::expected<void, std::string> UpdateChecker::verify(std::span<const std::uint8_t> archive,
                                                       const UpdateOffer& offer) const {
  // Only the offer's signature is used; the public key comes from the facility's settings.
  return verify_minisign(archive, offer.signature, m_facility.settings.pubkey);
}

std::expected<std::filesystem::path, std::string> UpdateChecker::bundle() const {
  const std::filesystem::path& program = m_facility.running_program;
  // An empty, relative or parentless program path is refused. For example, "/opt/quorath/quorath"
  // gives the folder "/opt/quorath".
  if (program.empty() || !program.is_absolute() || !program.has_parent_path())
    return std::unexpected(std::string(no_extract_path_text));
  return program.parent_path();
}

std::expected<void, std::string> UpdateChecker::prepare_install(const UpdateOffer& offer) const {
  auto folder = bundle();
  if (!folder) return std::unexpected(folder.error());
  // The unpacked size may be absent; it is passed on as given.
  return check_bundle_replaceable(*folder, offer.unpacked_bytes);
}

std::expected<void, std::string> UpdateChecker::install(std::span<const std::uint8_t> archive) const {
  auto folder = bundle();
  if (!folder) return std::unexpected(folder.error());
  std::vector<std::string_view> programs{bundle_program_name};
  // The main program is always swapped. The desktop program is swapped only when it already exists
  // in the bundle, and an error from the existence check counts as absent.
  if (std::error_code ignored; std::filesystem::exists(*folder / bundle_desktop_program_name, ignored))
    programs.push_back(bundle_desktop_program_name);
  return replace_bundle(archive, *folder, programs, m_facility.unpack_limits);
}

} // namespace quorath

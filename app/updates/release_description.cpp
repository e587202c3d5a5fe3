/*
 * Parses the update endpoint's release JSON into a ReleaseDescription. Any malformed shape yields
 * invalid_release_text. version must be a text that parse_semantic_version accepts. notes and
 * pub_date may be absent or null. platforms must be an object, of which only the update_platform
 * entry is read. A missing entry for this platform is no error: the description comes back without
 * a download.
 */
#include "app/updates/release_description.hpp"

#include "app/config/semantic_version.hpp"
#include "base/json_value.hpp"

namespace quorath {
namespace {

// A member that may be absent or null; anything but a text there is malformed.
std::expected<std::optional<std::string>, std::string> optional_text(const JsonValue& object,
                                                                     const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  // For example, "notes":5 is malformed while "notes":null counts as no notes.
  if (!found->is_string()) return std::unexpected(std::string(invalid_release_text));
  return found->get<std::string>();
}

std::expected<std::string, std::string> required_text(const JsonValue& object, const char* key) {
  auto found = object.find(key);
  // Unlike optional_text, a null here is malformed too.
  if (found == object.end() || !found->is_string()) return std::unexpected(std::string(invalid_release_text));
  return found->get<std::string>();
}

} // namespace

std::expected<ReleaseDescription, std::string> read_release_description(std::string_view json_text) {
  const std::string invalid(invalid_release_text);
  // Exceptions are off, so malformed text yields a discarded value instead of throwing.
  const JsonValue json = JsonValue::parse(json_text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::unexpected(invalid);
  ReleaseDescription release;
  auto version = required_text(json, "version");
  if (!version) return std::unexpected(version.error());
  auto parsed = parse_semantic_version(*version);
  if (!parsed) return std::unexpected(invalid);
  // The version is kept both as served, such as "0.1.13", and parsed for comparisons.
  release.version_text = *version;
  release.version = *parsed;
  auto notes = optional_text(json, "notes");
  auto pub_date = optional_text(json, "pub_date");
  // Both members are read before either is checked, and an error in either one rejects the whole
  // description.
  if (!notes || !pub_date) return std::unexpected(invalid);
  release.notes = *notes;
  release.pub_date = *pub_date;

  auto platforms = json.find("platforms");
  if (platforms == json.end() || !platforms->is_object()) return std::unexpected(invalid);
  auto build = platforms->find(std::string(update_platform));
  // Other platform entries are never inspected, so a malformed entry for another platform does not
  // reject the description.
  if (build == platforms->end()) return release;
  if (!build->is_object()) return std::unexpected(invalid);
  auto url = required_text(*build, "url");
  auto signature = required_text(*build, "signature");
  if (!url || !signature) return std::unexpected(invalid);
  release.download = ReleaseDownload{*url, *signature, std::nullopt};
  if (auto size = build->find("unpacked_size"); size != build->end() && !size->is_null()) {
    // Negative, fractional and text sizes are refused. For example, 9123456 is accepted, while -1
    // or "9MB" is refused.
    if (!size->is_number_unsigned()) return std::unexpected(invalid);
    release.download->unpacked_bytes = size->get<std::uint64_t>();
  }
  return release;
}

} // namespace quorath

#include "app/config/semantic_version.hpp"

#include <charconv>

namespace quorath {
namespace {

std::expected<std::uint64_t, std::string> parse_number(std::string_view part, std::string_view what) {
  if (part.empty()) return std::unexpected("empty " + std::string(what) + " version");
  if (part.size() > 1 && part.front() == '0')
    return std::unexpected(std::string(what) + " version has a leading zero");
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc{} || end != part.data() + part.size())
    return std::unexpected(std::string(what) + " version is not a number: " + std::string(part));
  return value;
}

} // namespace

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = text.substr(plus + 1);
    text = text.substr(0, plus);
    if (version.build.empty()) return std::unexpected(std::string("empty build metadata"));
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = text.substr(dash + 1);
    text = text.substr(0, dash);
    if (version.pre_release.empty()) return std::unexpected(std::string("empty pre-release"));
  }
  const auto first = text.find('.');
  const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos)
    return std::unexpected("expected MAJOR.MINOR.PATCH: " + std::string(text));
  auto major = parse_number(text.substr(0, first), "major");
  auto minor = parse_number(text.substr(first + 1, second - first - 1), "minor");
  auto patch = parse_number(text.substr(second + 1), "patch");
  if (!major) return std::unexpected(major.error());
  if (!minor) return std::unexpected(minor.error());
  if (!patch) return std::unexpected(patch.error());
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

} // namespace quorath

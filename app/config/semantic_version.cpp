/*
 * Parses and orders semantic versions. Parsing splits off build metadata at the first '+', then
 * the pre-release at the first '-' of what remains, and reads three dot-separated numbers.
 * Precedence compares the numbers, then the pre-release identifiers one by one; build metadata
 * never takes part.
 */
#include "app/config/semantic_version.hpp"

#include <charconv>
#include <tuple>

namespace quorath {
namespace {

std::expected<std::uint64_t, std::string> parse_number(std::string_view part, std::string_view what) {
  if (part.empty()) return std::unexpected("empty " + std::string(what) + " version");
  // "0" is allowed, "01" is not.
  if (part.size() > 1 && part.front() == '0')
    return std::unexpected(std::string(what) + " version has a leading zero");
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // Overflow past 64 bits and any trailing byte both fail; "3.4" as the patch stops at the '.'.
  if (ec != std::errc{} || end != part.data() + part.size())
    return std::unexpected(std::string(what) + " version is not a number: " + std::string(part));
  return value;
}

bool is_numeric(std::string_view identifier) {
  return !identifier.empty() && identifier.find_first_not_of("0123456789") == std::string_view::npos;
}

// One dot-separated pre-release identifier: numeric ones by value and before alphanumeric ones,
// the rest byte-wise.
std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool a_numeric = is_numeric(a);
  const bool b_numeric = is_numeric(b);
  if (a_numeric && b_numeric) {
    // Without leading zeros a longer number is the larger one, and equal lengths compare as digit
    // strings, so "10" follows "9" with no conversion and no overflow.
    if (a.size() != b.size()) return a.size() <=> b.size(); // no leading zeros in valid versions
    return a.compare(b) <=> 0;
  }
  if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_pre_release(std::string_view a, std::string_view b) {
  // For a empty and b "rc.1", true <=> false gives greater, so the release sorts after; two empty
  // strings are equal.
  if (a.empty() || b.empty()) return a.empty() <=> b.empty(); // a release follows its pre-releases
  for (;;) {
    const auto a_dot = a.find('.');
    const auto b_dot = b.find('.');
    if (auto order = compare_identifier(a.substr(0, a_dot), b.substr(0, b_dot)); order != 0) return order;
    // When one list runs out while every identifier so far is equal, the shorter list comes first:
    // "alpha" precedes "alpha.1".
    if (a_dot == std::string_view::npos || b_dot == std::string_view::npos)
      return (a_dot != std::string_view::npos) <=> (b_dot != std::string_view::npos);
    a.remove_prefix(a_dot + 1);
    b.remove_prefix(b_dot + 1);
  }
}

} // namespace

std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); order != 0)
    return order;
  return compare_pre_release(a.pre_release, b.pre_release);
}

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = text.substr(plus + 1);
    text = text.substr(0, plus);
    if (version.build.empty()) return std::unexpected(std::string("empty build metadata"));
  }
  // The first '-' of what remains after the '+' split starts the pre-release, so "1.0.0-rc-1" has
  // the pre-release "rc-1".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = text.substr(dash + 1);
    text = text.substr(0, dash);
    if (version.pre_release.empty()) return std::unexpected(std::string("empty pre-release"));
  }
  const auto first = text.find('.');
  const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  // Fewer than two dots fails, as with "1.2".
  if (second == std::string_view::npos)
    return std::unexpected("expected MAJOR.MINOR.PATCH: " + std::string(text));
  auto major = parse_number(text.substr(0, first), "major");
  auto minor = parse_number(text.substr(first + 1, second - first - 1), "minor");
  auto patch = parse_number(text.substr(second + 1), "patch");
  // All three parts are parsed before any is checked, and the first failure in major, minor, patch
  // order is the one reported.
  if (!major) return std::unexpected(major.error());
  if (!minor) return std::unexpected(minor.error());
  if (!patch) return std::unexpected(patch.error());
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

} // namespace quorath

/*
 * Reads text members out of canonical GMCP JSON and keeps the facts GmcpState learns from three
 * packages: the room's mob and player names, the user's own name and the who list, all
 * lower-cased. spoken_by_non_player checks a talker's cleaned name against those facts in a fixed
 * order to decide whether a say came from a non-player.
 */
#include "core/gmcp_state.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "core/unicode_text.hpp"

namespace quorath {

std::optional<std::string> gmcp_text_member(std::string_view json, std::string_view key) {
  const auto value = canonical_member(json, key);
  if (!value) return std::nullopt;
  std::string scratch;
  // Gives nullopt when the member is missing or is not a string. The decoded text may live in
  // scratch, so it is copied out before scratch is destroyed.
  const auto text = canonical_string(*value, scratch);
  if (!text) return std::nullopt;
  return std::string(*text);
}

namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // Only A–Z are folded; bytes of multibyte UTF-8 characters must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// The talker's name without colour codes: "&&" is one "&", "&" and the next character go.
std::string strip_colour_codes(std::string_view talker) {
  std::string out;
  out.reserve(talker.size());
  for (std::size_t pos = 0; pos < talker.size();) {
    // A lone trailing "&" is kept as text. For example, "&RBo&&b&" gives "Bo&b&".
    if (talker[pos] != '&' || pos + 1 == talker.size()) {
      const std::size_t length = read_utf8_char(talker, pos).length;
      out.append(talker.substr(pos, length));
      pos += length;
    } else if (talker[pos + 1] == '&') {
      out += '&';
      pos += 2;
    } else {
      // The character after "&" is read as a whole UTF-8 character, so a multibyte one is skipped
      // entirely.
      pos += 1 + read_utf8_char(talker, pos + 1).length;
    }
  }
  return out;
}

bool contains(const std::vector<std::string>& names, const std::string& key) {
  return std::ranges::find(names, key) != names.end();
}

// ASCII letters decide at once. Other characters count only when Unicode calls them alphabetic, so
// leading digits, spaces and punctuation are passed over; text with no letter gives false.
bool first_letter_is_lower_case(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char ch = read_utf8_char(text, pos);
    pos += ch.length;
    if (ch.cp < 0x80) {
      if (ch.cp >= 'a' && ch.cp <= 'z') return true;
      if (ch.cp >= 'A' && ch.cp <= 'Z') return false;
      continue;
    }
    if (is_unicode_alphabetic(ch.cp)) return is_unicode_lower_case(ch.cp);
  }
  return false;
}

void read_room_chars(std::string_view data, std::vector<std::string>& mobs,
                     std::vector<std::string>& players) {
  // Each Room.Chars message replaces both lists. Items of other types, or without a name, are
  // skipped.
  mobs.clear();
  players.clear();
  for_each_canonical_item(data, [&](std::string_view item) {
    const auto type = gmcp_text_member(item, "type");
    if (!type || (*type != "mob" && *type != "player")) return;
    const auto name = gmcp_text_member(item, "name");
    if (!name) return;
    (*type == "mob" ? mobs : players).push_back(to_lower_unicode(*name));
  });
}

// A message without a players member gives an empty list, which still marks the who list as
// received.
std::vector<std::string> read_who_list(std::string_view data) {
  std::vector<std::string> names;
  if (const auto players = canonical_member(data, "players")) {
    for_each_canonical_item(*players, [&](std::string_view item) {
      if (const auto name = gmcp_text_member(item, "name")) names.push_back(to_lower_unicode(*name));
    });
  }
  return names;
}

} // namespace

bool gmcp_package_is(std::string_view package, std::string_view name) {
  return equals_ignoring_ascii_case(package, name);
}

void GmcpState::learn(std::string_view package, std::string_view data) {
  if (gmcp_package_is(package, "Room.Chars")) {
    read_room_chars(data, m_mob_names, m_player_names);
  } else if (gmcp_package_is(package, "Char.Status")) {
    if (const auto name = gmcp_text_member(data, "name")) m_own_name = to_lower_unicode(*name);
  } else if (gmcp_package_is(package, "Quorath.Who.List")) {
    m_who_list = read_who_list(data);
  }
}

bool GmcpState::spoken_by_non_player(std::string_view data) const {
  const std::optional<std::string> talker_text = gmcp_text_member(data, "talker");
  const std::string talker = strip_colour_codes(talker_text.value_or(std::string()));
  const std::string key = to_lower_unicode(trim_unicode_white_space(talker));
  if (contains(m_mob_names, key)) return true;
  if (key == m_own_name) return false;
  if (contains(m_player_names, key)) return false;
  if (key.ends_with("algu\u00e9m")) return false;
  if (first_letter_is_lower_case(talker)) return true;
  // Before any who list arrives, an unknown capitalised talker counts as a player; after that,
  // anyone not on the list counts as a non-player.
  if (!m_who_list) return false;
  return !contains(*m_who_list, key);
}

} // namespace quorath

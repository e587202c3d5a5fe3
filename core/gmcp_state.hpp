#pragma once
// What a session keeps from GMCP: the facts a few packages tell (the room's characters, the
// user's character, the players online), read from a message's canonical text, and the storage
// for writing that text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_canonical.hpp"

namespace quorath {

class GmcpState {
 public:
  // Lower-cased names learnt from GMCP.
  const std::vector<std::string>& mob_names() const { return m_mob_names; }
  const std::vector<std::string>& player_names() const { return m_player_names; }
  const std::string& own_name() const { return m_own_name; }
  // Absent until the first Quorath.Who.List message.
  const std::optional<std::vector<std::string>>& who_list() const { return m_who_list; }

  // Learns what the package tells, from its data's canonical text ("Room.Chars", "Char.Status",
  // "Quorath.Who.List"); other packages teach nothing.
  void learn(std::string_view package, std::string_view data);

  // Whether a "say" (canonical data of Comm.Channel.Text) was spoken by a non-player character,
  // from what was learnt of the room, the user's character and the players online.
  bool spoken_by_non_player(std::string_view data) const;

  // Appends the canonical text of `json` to `out` without a tree, reusing storage message after
  // message; false when the quick grammar does not cover it.
  bool append_canonical(std::string& out, std::string_view json) { return m_json.append(out, json); }

 private:
  std::vector<std::string> m_mob_names;
  std::vector<std::string> m_player_names;
  std::string m_own_name;
  std::optional<std::vector<std::string>> m_who_list;
  CanonicalJsonWriter m_json;
};

// Package names compare without regard to ASCII case.
bool gmcp_package_is(std::string_view package, std::string_view name);

// The decoded text of member `key`, when `json` (canonical text) is an object and that member a
// text.
std::optional<std::string> gmcp_text_member(std::string_view json, std::string_view key);

} // namespace quorath

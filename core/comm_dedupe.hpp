#pragma once
// Comm-line de-duplication: while comm lines are not shown in the main window, a main-stream
// line that repeats a recently received channel line is dropped from the main stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/session_event.hpp"

namespace quorath {

struct Session;

// The plain text of one comm line and its age in main-stream line ends.
struct RecentCommLine {
  std::string text;
  std::uint32_t age = 0;
  // How far the held main text has been compared with this line, so that each text event of a
  // held line compares only what it adds: bytes of the held text and of `text` matched so far.
  // Working state of the comparison, not part of the line.
  std::size_t held_compared = 0;
  std::size_t text_compared = 0;
  bool mismatched = false;

  bool operator==(const RecentCommLine& other) const { return text == other.text && age == other.age; }
};

// What is known of the current main line.
enum class LineHoldState : unsigned char {
  Undecided,   // no text of the line seen yet
  Holding,     // the line so far may be a copy of a comm line; its events are held
  PassThrough, // the line is not a copy; its events go out at once
};

// How many main-stream line ends a remembered comm line stays comparable.
inline constexpr std::uint32_t recent_comm_line_lifetime = 40;

// Filters the main events of one read: gives the events to show now, keeps possible copies in
// the session's held events, and drops lines that repeat a remembered comm line.
std::vector<SessionEvent> dedupe_main_lines(Session& session, std::vector<SessionEvent> events);
// The same, moving the events to show into `shown` (whose earlier contents are discarded), so
// that both lists keep their storage for the next read.
void dedupe_main_lines(Session& session, std::vector<SessionEvent>& events, std::vector<SessionEvent>& shown);

// Whether `pattern` matches the beginning of `text`, with accented Latin letters folded and
// '?' or U+FFFD in the pattern standing for any non-ASCII character of the text.
bool lossy_prefix_eq(std::string_view pattern, std::string_view text);
// The same comparison resumed at `pattern_pos` and `text_pos` (the ends of a part already
// compared), moving both to where it ends: at the end of the pattern when it matches.
bool lossy_prefix_eq_from(std::string_view pattern, std::size_t& pattern_pos, std::string_view text,
                          std::size_t& text_pos);

} // namespace quorath

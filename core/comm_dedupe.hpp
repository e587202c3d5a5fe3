#pragma once
// Comm-line de-duplication: while comm lines are not shown in the main window, a main-stream
// line that repeats a recently received channel line is dropped from the main stream.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/session_event.hpp"

namespace quorath {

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

// The de-duplication state of a session: the comm lines remembered for comparison and the main
// line held back while it may still be a copy of one of them.
class CommDedupe {
 public:
  const std::deque<RecentCommLine>& recent_comm_lines() const { return m_recent_comm_lines; }
  const std::vector<SessionEvent>& held_events() const { return m_held_events; }
  const std::string& held_text() const { return m_held_text; }
  LineHoldState line_hold_state() const { return m_line_hold_state; }

  // Remembers the plain text of a comm line shown outside the main window.
  void remember(std::string plain);

  // Filters the main events of one read: gives the events to show now, keeps possible copies
  // held, and drops lines that repeat a remembered comm line.
  std::vector<SessionEvent> dedupe_main_lines(std::vector<SessionEvent> events);
  // The same, moving the events to show into `shown` (whose earlier contents are discarded), so
  // that both lists keep their storage for the next read.
  void dedupe_main_lines(std::vector<SessionEvent>& events, std::vector<SessionEvent>& shown);

  // The main line ended outside the stream (a typed line): gives the held events, to be shown.
  std::vector<SessionEvent> end_line();
  // Comm lines are shown in the main window again: forgets the remembered lines and gives the
  // held events; the rest of the current line passes through.
  std::vector<SessionEvent> stop_holding();

 private:
  void release_held(std::vector<SessionEvent>& out);
  bool matches_some_remembered_line();
  void start_comparing();
  void age_remembered_lines();
  void handle_text(TextEvent& run, std::vector<SessionEvent>& out);
  void handle_break(std::vector<SessionEvent>& out);

  std::deque<RecentCommLine> m_recent_comm_lines;
  std::vector<SessionEvent> m_held_events;
  std::string m_held_text;
  LineHoldState m_line_hold_state = LineHoldState::Undecided;
};

// Whether `pattern` matches the beginning of `text`, with accented Latin letters folded and
// '?' or U+FFFD in the pattern standing for any non-ASCII character of the text.
bool lossy_prefix_eq(std::string_view pattern, std::string_view text);
// The same comparison resumed at `pattern_pos` and `text_pos` (the ends of a part already
// compared), moving both to where it ends: at the end of the pattern when it matches.
bool lossy_prefix_eq_from(std::string_view pattern, std::size_t& pattern_pos, std::string_view text,
                          std::size_t& text_pos);

} // namespace quorath

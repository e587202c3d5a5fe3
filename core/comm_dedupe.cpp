/*
 * Drops main-stream lines that repeat recently remembered comm lines. The text events of a main
 * line are held while their joined text is still a lossy prefix of some remembered line, compared
 * incrementally per line; once no line matches, they are released and the rest of the line passes
 * through. At a break, a held line that fully matches a remembered line is dropped with its break,
 * and that line is forgotten. Remembered lines age by one per break and are bounded in count and
 * bytes; a clear screen, end_line or stop_holding ends a held line early.
 */
#include "core/comm_dedupe.hpp"

#include <algorithm>
#include <utility>

#include "base/utf8.hpp"
#include "core/input_limits.hpp"
#include "core/unicode_text.hpp"

namespace quorath {

namespace {

// Accented Latin-1 letters to their base letter; letter case is kept.
char32_t fold_latin(char32_t cp) {
  // Only 0xC0..0xFC are mapped; 0xC6, 0xD0, 0xD7, 0xD8, 0xDD..0xDF, 0xE6, 0xF0, 0xF7 and 0xF8 fall
  // through every test and come back unchanged.
  if (cp < 0xC0 || cp > 0xFC) return cp;
  if (cp <= 0xC5) return U'A';
  if (cp == 0xC7) return U'C';
  if (cp >= 0xC8 && cp <= 0xCB) return U'E';
  if (cp >= 0xCC && cp <= 0xCF) return U'I';
  if (cp == 0xD1) return U'N';
  if (cp >= 0xD2 && cp <= 0xD6) return U'O';
  if (cp >= 0xD9 && cp <= 0xDC) return U'U';
  if (cp >= 0xE0 && cp <= 0xE5) return U'a';
  if (cp == 0xE7) return U'c';
  if (cp >= 0xE8 && cp <= 0xEB) return U'e';
  if (cp >= 0xEC && cp <= 0xEF) return U'i';
  if (cp == 0xF1) return U'n';
  if (cp >= 0xF2 && cp <= 0xF6) return U'o';
  if (cp >= 0xF9) return U'u';
  return cp;
}

// The held text compared with a remembered line from where the last comparison stopped: a line
// of N one-letter text events costs N steps in all, not N squared.
bool held_text_matches(const std::string& held_text, RecentCommLine& line) {
  // A resume point past the end of the held text means the held text was cleared and a new line
  // begun; the line is rebuilt with only its text and age, so the comparison restarts at zero.
  if (line.held_compared > held_text.size()) line = RecentCommLine{std::move(line.text), line.age};
  if (line.mismatched) return false;
  // Both positions advance in place, so the next call resumes after the bytes just matched; a
  // mismatched line stays out until start_comparing resets it.
  line.mismatched = !lossy_prefix_eq_from(held_text, line.held_compared, line.text, line.text_compared);
  return !line.mismatched;
}

} // namespace

bool lossy_prefix_eq_from(std::string_view pattern, std::size_t& pattern_pos, std::string_view text,
                          std::size_t& text_pos) {
  while (pattern_pos < pattern.size()) {
    if (text_pos >= text.size()) return false;
    const Utf8Char p = read_utf8_char(pattern, pattern_pos);
    const Utf8Char t = read_utf8_char(text, text_pos);
    if (fold_latin(p.cp) != fold_latin(t.cp)) {
      const bool wildcard = p.cp == U'?' || p.cp == replacement_character;
      // Folding lets 'é' match 'e'; a wildcard stands only for a non-ASCII text character, so '?'
      // against 'é' goes on but against 'e' fails.
      if (!wildcard || t.cp < 0x80) return false;
    }
    pattern_pos += p.length;
    text_pos += t.length;
  }
  return true;
}

bool lossy_prefix_eq(std::string_view pattern, std::string_view text) {
  std::size_t pattern_pos = 0;
  std::size_t text_pos = 0;
  return lossy_prefix_eq_from(pattern, pattern_pos, text, text_pos);
}

void CommDedupe::release_held(std::vector<SessionEvent>& out) {
  for (auto& event : m_held_events) out.push_back(std::move(event));
  m_held_events.clear();
  m_held_text.clear();
}

bool CommDedupe::matches_some_remembered_line() {
  return std::ranges::any_of(m_recent_comm_lines,
                             [&](RecentCommLine& line) { return held_text_matches(m_held_text, line); });
}

// A new held line is compared with every remembered line from its start.
void CommDedupe::start_comparing() {
  for (RecentCommLine& line : m_recent_comm_lines) {
    line.held_compared = line.text_compared = 0;
    line.mismatched = false;
  }
}

void CommDedupe::age_remembered_lines() {
  for (auto& line : m_recent_comm_lines) ++line.age;
  std::erase_if(m_recent_comm_lines,
                [](const RecentCommLine& line) { return line.age >= recent_comm_line_lifetime; });
}

void CommDedupe::handle_text(TextEvent& run, std::vector<SessionEvent>& out) {
  if (m_line_hold_state == LineHoldState::Undecided) {
    // The choice is made at the first text of each line; with nothing remembered no copy is
    // possible, so the line passes through.
    m_line_hold_state = m_recent_comm_lines.empty() ? LineHoldState::PassThrough : LineHoldState::Holding;
    if (m_line_hold_state == LineHoldState::Holding) start_comparing();
  }
  if (m_line_hold_state == LineHoldState::PassThrough) {
    out.emplace_back(std::move(run));
    return;
  }
  m_held_text += run.text;
  m_held_events.emplace_back(std::move(run));
  // Holding goes on while any remembered line still has the held text as a prefix; a miss against
  // all of them releases everything held so far.
  if (matches_some_remembered_line()) return;
  release_held(out);
  m_line_hold_state = LineHoldState::PassThrough;
}

void CommDedupe::handle_break(std::vector<SessionEvent>& out) {
  bool dropped = false;
  if (m_line_hold_state == LineHoldState::Holding && !m_recent_comm_lines.empty()) {
    // A prefix match is not enough at a line end: the scalar-value counts must agree too, so a
    // held "hi" is not dropped for a remembered "hi there".
    const std::size_t held_length = count_scalar_values(m_held_text);
    const auto copy = std::ranges::find_if(m_recent_comm_lines, [&](const RecentCommLine& line) {
      return count_scalar_values(line.text) == held_length && lossy_prefix_eq(m_held_text, line.text);
    });
    if (copy != m_recent_comm_lines.end()) {
      // The held line repeats a comm line: it and its break never reach the main window.
      m_recent_comm_lines.erase(copy);
      m_held_events.clear();
      m_held_text.clear();
      dropped = true;
    }
  }
  if (!dropped) {
    release_held(out);
    out.emplace_back(BreakEvent{});
  }
  m_line_hold_state = LineHoldState::Undecided;
  // Every break, dropped or not, ages each remembered line by one; after recent_comm_line_lifetime
  // breaks it is forgotten.
  age_remembered_lines();
}

std::vector<SessionEvent> CommDedupe::dedupe_main_lines(std::vector<SessionEvent> events) {
  std::vector<SessionEvent> out;
  dedupe_main_lines(events, out);
  return out;
}

void CommDedupe::dedupe_main_lines(std::vector<SessionEvent>& events, std::vector<SessionEvent>& out) {
  out.clear();
  out.reserve(events.size());
  for (auto& event : events) {
    if (auto* run = std::get_if<TextEvent>(&event)) {
      handle_text(*run, out);
    } else if (std::holds_alternative<BreakEvent>(event)) {
      handle_break(out);
    } else if (std::holds_alternative<ClearScreenEvent>(event)) {
      // A clear screen ends the held line early: its events are shown before the clear, and the
      // next text decides afresh.
      release_held(out);
      m_line_hold_state = LineHoldState::Undecided;
      out.push_back(std::move(event));
    } else {
      out.push_back(std::move(event));
    }
  }
}

// Remembered lines expire after main-stream line ends; a server that sends only comm lines would
// otherwise make the queue grow for ever, so past either bound the oldest are forgotten.
void CommDedupe::remember(std::string plain) {
  std::deque<RecentCommLine>& lines = m_recent_comm_lines;
  lines.push_back(RecentCommLine{std::move(plain), 0});
  std::size_t bytes = 0;
  for (const RecentCommLine& line : lines) bytes += line.text.size();
  // The newest line is always kept, even when it alone exceeds the byte limit.
  while (lines.size() > 1 && (lines.size() > recent_comm_lines_limit || bytes > recent_comm_bytes_limit)) {
    bytes -= lines.front().text.size();
    lines.pop_front();
  }
}

std::vector<SessionEvent> CommDedupe::end_line() {
  m_held_text.clear();
  m_line_hold_state = LineHoldState::Undecided;
  return std::exchange(m_held_events, {});
}

std::vector<SessionEvent> CommDedupe::stop_holding() {
  m_recent_comm_lines.clear();
  m_held_text.clear();
  // An Undecided line stays so and, with nothing remembered, passes through at its first text.
  if (m_line_hold_state == LineHoldState::Holding) m_line_hold_state = LineHoldState::PassThrough;
  return std::exchange(m_held_events, {});
}

} // namespace quorath

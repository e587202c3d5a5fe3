#include "core/comm_dedupe.hpp"

#include <algorithm>
#include <utility>

#include "base/utf8.hpp"
#include "core/session.hpp"
#include "core/unicode_text.hpp"

namespace quorath {

namespace {

// Accented Latin-1 letters to their base letter; letter case is kept.
char32_t fold_latin(char32_t cp) {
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

void release_held(Session& session, std::vector<SessionEvent>& out) {
  for (auto& event : session.held_events) out.push_back(std::move(event));
  session.held_events.clear();
  session.held_text.clear();
}

// The held text compared with a remembered line from where the last comparison stopped: a line
// of N one-letter text events costs N steps in all, not N squared.
bool held_text_matches(const std::string& held_text, RecentCommLine& line) {
  if (line.held_compared > held_text.size()) line = RecentCommLine{std::move(line.text), line.age};
  if (line.mismatched) return false;
  line.mismatched = !lossy_prefix_eq_from(held_text, line.held_compared, line.text, line.text_compared);
  return !line.mismatched;
}

bool matches_some_remembered_line(Session& session) {
  return std::ranges::any_of(session.recent_comm_lines, [&](RecentCommLine& line) {
    return held_text_matches(session.held_text, line);
  });
}

// A new held line is compared with every remembered line from its start.
void start_comparing(Session& session) {
  for (RecentCommLine& line : session.recent_comm_lines) {
    line.held_compared = line.text_compared = 0;
    line.mismatched = false;
  }
}

void age_remembered_lines(Session& session) {
  for (auto& line : session.recent_comm_lines) ++line.age;
  std::erase_if(session.recent_comm_lines,
                [](const RecentCommLine& line) { return line.age >= recent_comm_line_lifetime; });
}

void handle_text(Session& session, TextEvent& run, std::vector<SessionEvent>& out) {
  if (session.line_hold_state == LineHoldState::Undecided) {
    session.line_hold_state =
        session.recent_comm_lines.empty() ? LineHoldState::PassThrough : LineHoldState::Holding;
    if (session.line_hold_state == LineHoldState::Holding) start_comparing(session);
  }
  if (session.line_hold_state == LineHoldState::PassThrough) {
    out.emplace_back(std::move(run));
    return;
  }
  session.held_text += run.text;
  session.held_events.emplace_back(std::move(run));
  if (matches_some_remembered_line(session)) return;
  release_held(session, out);
  session.line_hold_state = LineHoldState::PassThrough;
}

void handle_break(Session& session, std::vector<SessionEvent>& out) {
  bool dropped = false;
  if (session.line_hold_state == LineHoldState::Holding && !session.recent_comm_lines.empty()) {
    const std::size_t held_length = count_scalar_values(session.held_text);
    const auto copy = std::ranges::find_if(session.recent_comm_lines, [&](const RecentCommLine& line) {
      return count_scalar_values(line.text) == held_length && lossy_prefix_eq(session.held_text, line.text);
    });
    if (copy != session.recent_comm_lines.end()) {
      // The held line repeats a comm line: it and its break never reach the main window.
      session.recent_comm_lines.erase(copy);
      session.held_events.clear();
      session.held_text.clear();
      dropped = true;
    }
  }
  if (!dropped) {
    release_held(session, out);
    out.emplace_back(BreakEvent{});
  }
  session.line_hold_state = LineHoldState::Undecided;
  age_remembered_lines(session);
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

std::vector<SessionEvent> dedupe_main_lines(Session& session, std::vector<SessionEvent> events) {
  std::vector<SessionEvent> out;
  dedupe_main_lines(session, events, out);
  return out;
}

void dedupe_main_lines(Session& session, std::vector<SessionEvent>& events, std::vector<SessionEvent>& out) {
  out.clear();
  out.reserve(events.size());
  for (auto& event : events) {
    if (auto* run = std::get_if<TextEvent>(&event)) {
      handle_text(session, *run, out);
    } else if (std::holds_alternative<BreakEvent>(event)) {
      handle_break(session, out);
    } else if (std::holds_alternative<ClearScreenEvent>(event)) {
      release_held(session, out);
      session.line_hold_state = LineHoldState::Undecided;
      out.push_back(std::move(event));
    } else {
      out.push_back(std::move(event));
    }
  }
}

} // namespace quorath

#pragma once
// Decoded game text to styled text runs, line breaks, screen clears and bells. Only clear screen
// and SGR colours and styles are understood; other escape sequences are recognised and skipped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/session_event.hpp"

namespace quorath {

enum class EscapeState : std::uint8_t { Ground, Escape, Csi };

struct AnsiParser {
  // Characters collected since the last text event.
  std::string pending_text;
  EscapeState escape_state = EscapeState::Ground;
  // The digits and semicolons of the control sequence being read.
  std::string csi_params;
  // The control sequence holds a private or intermediate byte and will be skipped.
  bool csi_ignored = false;
  // The line-end character ('\r' or '\n') that made the last break, while nothing came after it.
  std::optional<char> last_newline;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool reverse = false;
  bool strike = false;
  bool remap_black_sent = false;
  // Palette indexes 0 to 15; absent until the first SGR that sets them.
  std::optional<std::uint8_t> fg;
  std::optional<std::uint8_t> bg;

  bool operator==(const AnsiParser&) const = default;
};

// Parses a text, appending its events. Text still pending at the end becomes a text event; an
// escape sequence cut by the end of the text continues in the next call.
void ansi_feed(AnsiParser& parser, std::string_view text, std::vector<SessionEvent>& events);

// Handles one character in the Ground state.
void ansi_ground_char(AnsiParser& parser, char32_t ch, std::vector<SessionEvent>& events);

// Turns pending text, if any, into a text event in the current style.
void ansi_flush_text(AnsiParser& parser, std::vector<SessionEvent>& events);

// The style that text written now would have (reverse applied, bold never set).
TextStyle ansi_current_style(const AnsiParser& parser);

} // namespace quorath

#include "core/ansi/ansi_parser.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/ansi/sgr.hpp"
#include "base/utf8.hpp"
#include "core/input_limits.hpp"

namespace quorath {

namespace {

constexpr char32_t bel = 0x07;
constexpr char32_t tab = 0x09;
constexpr char32_t line_feed = 0x0A;
constexpr char32_t carriage_return = 0x0D;
constexpr char32_t escape = 0x1B;

constexpr std::uint8_t default_fg = 7;
constexpr std::uint8_t default_bg = 0;
constexpr std::uint8_t bright = 8;

// Characters that Ground drops: C0 controls other than those it acts on, DEL and C1 controls.
bool is_dropped_control(char32_t ch) {
  return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

// The end of the run of printable characters that starts at `pos`: the common case, gathered
// into one append instead of going through the state machine character by character.
std::size_t printable_run_end(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    // Eight bytes at a time while all of them are printable ASCII (0x20 to 0x7E); a word that
    // holds another byte moves to the first such byte at once.
    while (pos + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + pos, sizeof word);
      constexpr std::uint64_t ones = 0x0101010101010101u;
      constexpr std::uint64_t high_bits = 0x8080808080808080u;
      // Each test flags the high bit of a byte it finds; the lowest byte flagged is exact, as a
      // borrow or carry only starts from a byte that is itself flagged.
      const std::uint64_t non_ascii = word;
      const std::uint64_t below_space = (word - 0x20 * ones) & ~word;
      const std::uint64_t delete_char = word + ones;
      const std::uint64_t found = (non_ascii | below_space | delete_char) & high_bits;
      if (found != 0) {
        pos += static_cast<std::size_t>(std::countr_zero(found)) / 8;
        break;
      }
      pos += 8;
    }
    if (pos == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x20 && byte < 0x7F) {
      ++pos;
      continue;
    }
    if (byte < 0x80) break;
    // Two-byte characters from U+00A0 on (accented Latin letters above all) are printable.
    if (byte >= 0xC2 && byte <= 0xDF && pos + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[pos + 1]);
      if ((next & 0xC0) == 0x80 && (byte > 0xC2 || next >= 0xA0)) {
        pos += 2;
        continue;
      }
    }
    const Utf8Char ch = read_utf8_char(text, pos);
    // C1 controls are dropped, and malformed bytes become U+FFFD, on the slow path.
    const bool malformed = ch.cp == replacement_character && text.substr(pos, 3) != "\xEF\xBF\xBD";
    if (ch.cp <= 0x9F || malformed) break;
    pos += ch.length;
  }
  return pos;
}

// Colons separate subparameters (38:5:n), as semicolons separate parameters.
bool is_parameter_byte(char32_t ch) {
  return (ch >= '0' && ch <= '9') || ch == ';' || ch == ':';
}

// The end of the run of digits, semicolons and colons that starts at `pos`.
std::size_t parameter_run_end(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_parameter_byte(static_cast<unsigned char>(text[pos]))) ++pos;
  return pos;
}

void apply_sgr_parameter(AnsiParser& parser, std::int32_t value, std::vector<SessionEvent>& events) {
  const auto plus_bright = [&](std::uint8_t index) {
    return static_cast<std::uint8_t>(parser.bold ? index + bright : index);
  };
  switch (value) {
    case -1:
    case 0:
      if (!parser.remap_black_sent) {
        parser.remap_black_sent = true;
        events.emplace_back(RemapBlackEvent{});
      }
      parser.bold = parser.italic = parser.underline = parser.reverse = parser.strike = false;
      parser.fg = default_fg;
      parser.bg = default_bg;
      return;
    case 1:
      if (!parser.bold) {
        if (parser.fg && *parser.fg < bright) parser.fg = static_cast<std::uint8_t>(*parser.fg + bright);
        parser.bold = true;
      }
      return;
    case 2:
    case 22:
      if (parser.bold) {
        if (parser.fg && *parser.fg >= bright) parser.fg = static_cast<std::uint8_t>(*parser.fg - bright);
        parser.bold = false;
      }
      return;
    case 3:
      parser.italic = true;
      return;
    case 23:
      parser.italic = false;
      return;
    case 4:
      parser.underline = true;
      return;
    case 24:
      parser.underline = false;
      return;
    case 7:
      parser.reverse = true;
      return;
    case 27:
      parser.reverse = false;
      return;
    case 9:
      parser.strike = true;
      return;
    case 29:
      parser.strike = false;
      return;
    case 39:
      parser.fg = plus_bright(default_fg);
      return;
    case 40:
    case 49:
      parser.bg = default_bg;
      return;
    default:
      break;
  }
  if (value >= 30 && value <= 37) {
    parser.fg = plus_bright(static_cast<std::uint8_t>(value - 30));
  } else if (value >= 41 && value <= 47) {
    // The game's background colours 41 to 47 are the bright palette entries.
    parser.bg = static_cast<std::uint8_t>(value - 32);
  }
}

// One SGR sequence, parameter by parameter. Plain parameters go through the table; 38 and 48
// take the colour that follows them whole, in the semicolon form (38;5;n and 38;2;r;g;b) or the
// colon form (38:5:n, 38:2:r:g:b and 38:2:cs:r:g:b), as the nearest palette colour; any other
// parameter that carries subparameters (4:3) is ignored.
class SgrSequence {
 public:
  SgrSequence(AnsiParser& parser, std::vector<SessionEvent>& events) : m_parser(parser), m_events(events) {}

  void item(std::int32_t value, bool sub) {
    if (sub && m_size > 0) {
      if (m_size < m_group.size()) m_group[m_size++] = value;
      m_colons = true;
      return;
    }
    finish();
    m_group[0] = value;
    m_size = 1;
  }

  void finish() {
    if (m_size == 0) return;
    if (m_colons) {
      apply_colon_group();
    } else {
      plain(m_group[0]);
    }
    m_size = 0;
    m_colons = false;
  }

 private:
  enum class Wanted { nothing, mode, index, red, green, blue };

  static std::int32_t channel(std::int32_t value) { return std::clamp<std::int32_t>(value, 0, 255); }

  void set_colour(bool foreground, std::uint8_t index) { (foreground ? m_parser.fg : m_parser.bg) = index; }
  void set_rgb(bool foreground, std::int32_t red, std::int32_t green, std::int32_t blue) {
    const auto rgb = static_cast<std::uint32_t>(channel(red) << 16 | channel(green) << 8 | channel(blue));
    set_colour(foreground, nearest_palette_index(rgb));
  }

  void apply_colon_group() {
    const std::int32_t head = m_group[0];
    if (head != 38 && head != 48) return;
    const bool foreground = head == 38;
    const std::size_t subs = m_size - 1;
    if (subs >= 2 && m_group[1] == 5) {
      set_colour(foreground, palette_index_of_256_colour(m_group[2]));
    } else if (subs >= 5 && m_group[1] == 2) {
      set_rgb(foreground, m_group[3], m_group[4], m_group[5]); // after a colour-space id
    } else if (subs == 4 && m_group[1] == 2) {
      set_rgb(foreground, m_group[2], m_group[3], m_group[4]);
    }
  }

  // The semicolon form of 38 and 48 spreads its colour over the parameters that follow.
  void plain(std::int32_t value) {
    switch (m_wanted) {
      case Wanted::nothing:
        if (value == 38 || value == 48) {
          m_foreground = value == 38;
          m_wanted = Wanted::mode;
        } else {
          apply_sgr_parameter(m_parser, value, m_events);
        }
        return;
      case Wanted::mode:
        m_wanted = value == 5 ? Wanted::index : value == 2 ? Wanted::red : Wanted::nothing;
        return;
      case Wanted::index:
        set_colour(m_foreground, palette_index_of_256_colour(value));
        m_wanted = Wanted::nothing;
        return;
      case Wanted::red:
        m_red = value;
        m_wanted = Wanted::green;
        return;
      case Wanted::green:
        m_green = value;
        m_wanted = Wanted::blue;
        return;
      case Wanted::blue:
        set_rgb(m_foreground, m_red, m_green, value);
        m_wanted = Wanted::nothing;
        return;
    }
  }

  AnsiParser& m_parser;
  std::vector<SessionEvent>& m_events;
  std::array<std::int32_t, 8> m_group{};
  std::size_t m_size{0};
  bool m_colons{false};
  Wanted m_wanted{Wanted::nothing};
  bool m_foreground{true};
  std::int32_t m_red{0};
  std::int32_t m_green{0};
};

void finish_control_sequence(AnsiParser& parser, char32_t final_byte, std::string_view params,
                             std::vector<SessionEvent>& events) {
  parser.escape_state = EscapeState::Ground;
  if (parser.csi_ignored) return;
  if (final_byte == 'J') {
    bool clear = false;
    for_each_sgr_param(params, [&](std::int32_t value) { clear = clear || value == 2; });
    if (clear) {
      ansi_flush_text(parser, events);
      events.emplace_back(ClearScreenEvent{});
    }
  } else if (final_byte == 'm') {
    ansi_flush_text(parser, events);
    SgrSequence sequence(parser, events);
    for_each_sgr_item(params, [&](std::int32_t value, bool sub) { sequence.item(value, sub); });
    sequence.finish();
  }
  // Every other final (cursor movement, erase line, ...) is skipped without flushing.
}

// Parameters of a sequence that will be skipped are not kept; a sequence that outgrows the
// limit is skipped up to its final byte.
void collect_csi_params(AnsiParser& parser, std::string_view params) {
  if (parser.csi_ignored) return;
  if (parser.csi_params.size() + params.size() > control_sequence_limit) {
    parser.csi_ignored = true;
    parser.csi_params.clear();
    return;
  }
  parser.csi_params.append(params);
}

void csi_char(AnsiParser& parser, char32_t ch, std::vector<SessionEvent>& events) {
  if (is_parameter_byte(ch)) {
    const char param = static_cast<char>(ch);
    collect_csi_params(parser, std::string_view(&param, 1));
  } else if (ch == line_feed || ch == carriage_return || ch == escape) {
    parser.escape_state = EscapeState::Ground;
    ansi_ground_char(parser, ch, events);
  } else if ((ch >= 0x20 && ch <= 0x2F) || (ch >= 0x3C && ch <= 0x3F)) {
    parser.csi_ignored = true;
    parser.csi_params.clear();
  } else if (ch >= 0x40 && ch <= 0x7E) {
    finish_control_sequence(parser, ch, parser.csi_params, events);
    parser.csi_params.clear();
  } else {
    // Other controls, the colon, DEL and everything above abandon the sequence and are dropped.
    parser.escape_state = EscapeState::Ground;
  }
}

// A control sequence that lies whole in the text, ESC [, digits and semicolons within the limit
// and a final byte (nearly every colour change), is handled where it lies, leaving the parser as
// the state machine would. False, with nothing done, for any other.
bool take_whole_control_sequence(AnsiParser& parser, std::string_view text, std::size_t& pos,
                                 std::vector<SessionEvent>& events) {
  const std::size_t params = pos + 2;
  if (params >= text.size() || text[pos + 1] != '[') return false;
  const std::size_t end = parameter_run_end(text, params);
  if (end >= text.size() || end - params > control_sequence_limit) return false;
  const auto final_byte = static_cast<unsigned char>(text[end]);
  if (final_byte < 0x40 || final_byte > 0x7E) return false;
  parser.last_newline.reset();
  parser.csi_ignored = false;
  parser.csi_params.clear();
  finish_control_sequence(parser, final_byte, text.substr(params, end - params), events);
  pos = end + 1;
  return true;
}

} // namespace

TextStyle ansi_current_style(const AnsiParser& parser) {
  TextStyle style;
  if (parser.fg) style.fg = palette_colour(*parser.fg);
  if (parser.bg) style.bg = palette_colour(*parser.bg);
  if (parser.reverse) std::swap(style.fg, style.bg);
  style.italic = parser.italic;
  style.underline = parser.underline;
  style.strike = parser.strike;
  return style;
}

void ansi_flush_text(AnsiParser& parser, std::vector<SessionEvent>& events) {
  if (parser.pending_text.empty()) return;
  // A copy, so that the buffer keeps its room for the next run and the event gets an exact fit.
  events.emplace_back(TextEvent{parser.pending_text, ansi_current_style(parser)});
  parser.pending_text.clear();
}

void ansi_ground_char(AnsiParser& parser, char32_t ch, std::vector<SessionEvent>& events) {
  const std::optional<char> previous_newline = std::exchange(parser.last_newline, std::nullopt);
  switch (ch) {
    case bel:
      ansi_flush_text(parser, events);
      events.emplace_back(AlertEvent{});
      return;
    case tab:
      parser.pending_text.push_back('\t');
      return;
    case line_feed:
    case carriage_return: {
      // CR LF and LF CR are one line end; the second character of the pair is swallowed.
      const char newline = ch == line_feed ? '\n' : '\r';
      const char partner = ch == line_feed ? '\r' : '\n';
      if (previous_newline == partner) return;
      ansi_flush_text(parser, events);
      events.emplace_back(BreakEvent{});
      parser.last_newline = newline;
      return;
    }
    case escape:
      parser.escape_state = EscapeState::Escape;
      return;
    default:
      break;
  }
  if (is_dropped_control(ch)) return;
  append_utf8(parser.pending_text, ch);
}

void ansi_feed(AnsiParser& parser, std::string_view text, std::vector<SessionEvent>& events) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (parser.escape_state == EscapeState::Ground) {
      const std::size_t end = printable_run_end(text, pos);
      if (end != pos) {
        parser.pending_text.append(text.substr(pos, end - pos));
        parser.last_newline.reset();
        pos = end;
        continue;
      }
      if (text[pos] == '\x1B' && take_whole_control_sequence(parser, text, pos, events)) continue;
    } else if (parser.escape_state == EscapeState::Csi) {
      const std::size_t end = parameter_run_end(text, pos);
      if (end != pos) {
        collect_csi_params(parser, text.substr(pos, end - pos));
        pos = end;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(text[pos]);
    const Utf8Char ch = byte < 0x80 ? Utf8Char{byte, 1} : read_utf8_char(text, pos);
    pos += ch.length;
    switch (parser.escape_state) {
      case EscapeState::Ground:
        ansi_ground_char(parser, ch.cp, events);
        break;
      case EscapeState::Escape:
        if (ch.cp == '[') {
          parser.escape_state = EscapeState::Csi;
          parser.csi_params.clear();
          parser.csi_ignored = false;
        } else {
          parser.escape_state = EscapeState::Ground;
          ansi_ground_char(parser, ch.cp, events);
        }
        break;
      case EscapeState::Csi:
        csi_char(parser, ch.cp, events);
        break;
    }
  }
  ansi_flush_text(parser, events);
}

} // namespace quorath

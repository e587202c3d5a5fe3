/*
 * Writes the JSON messages a connection sends to the page. write_events_message builds one
 * "events" array from main events, written as main-sink items without a channel, followed by
 * routed events. Each item goes through append_routed_event, which writes main-sink text, breaks
 * and pre-serialised GMCP directly into reserved room and everything else member by member through
 * append_event_fields. A StyleTexts made per message caches the JSON text of each distinct style,
 * so repeated styles are copied rather than rewritten. The output is reserved up front from a size
 * estimate and its storage can be reused between messages.
 */
#include "core/connection_event.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/json_writer.hpp"

namespace quorath {

namespace {

void append_key(std::string& out, std::string_view key) {
  out += '"';
  out += key;
  out += "\":";
}

void append_bool(std::string& out, bool value) {
  out += value ? "true" : "false";
}

void append_style(std::string& out, const TextStyle& style) {
  // A style with nothing set is written as an empty object.
  if (!style.fg && !style.bg && !style.bold && !style.italic && !style.underline && !style.strike) {
    out += "{}";
    return;
  }
  out += '{';
  bool first = true;
  // Puts a comma before every member but the first.
  auto begin_member = [&](std::string_view key) {
    if (!first) out += ',';
    first = false;
    append_key(out, key);
  };
  if (style.fg) {
    begin_member("fg");
    append_decimal(out, *style.fg);
  }
  if (style.bg) {
    begin_member("bg");
    append_decimal(out, *style.bg);
  }
  // Flags are written in this fixed order and only when set, so a false flag never appears.
  const std::pair<bool, std::string_view> flags[] = {{style.bold, "bold"},
                                                     {style.italic, "italic"},
                                                     {style.underline, "underline"},
                                                     {style.strike, "strike"}};
  for (const auto& [set, key] : flags) {
    if (!set) continue;
    begin_member(key);
    out += "true";
  }
  out += '}';
}

} // namespace

namespace {

void append_text_member(std::string& out, std::string_view key, std::string_view text) {
  out += ',';
  append_key(out, key);
  append_json_string(out, text);
}

// Writes the kind-specific members after "t"; kinds not listed here, such as breaks, add nothing.
void append_event_fields(std::string& out, const SessionEvent& event) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, TextEvent>) {
          append_text_member(out, "text", e.text);
          out += ',';
          append_key(out, "style");
          append_style(out, e.style);
        } else if constexpr (std::is_same_v<E, EchoEvent> || std::is_same_v<E, NoticeEvent>) {
          append_text_member(out, "text", e.text);
        } else if constexpr (std::is_same_v<E, InputMaskedEvent>) {
          out += ',';
          append_key(out, "masked");
          append_bool(out, e.masked);
        } else if constexpr (std::is_same_v<E, GmcpEvent>) {
          append_text_member(out, "package", e.package);
          out += ',';
          append_key(out, "data");
          // An empty data_json means no pre-serialised text, so the JsonValue is written instead.
          if (e.data_json.empty()) {
            // Strings in GMCP data are valid UTF-8 already; replacing guards the writer anyway.
            append_json_value(out, e.data);
          } else {
            out += e.data_json;
          }
        } else if constexpr (std::is_same_v<E, StatusEvent>) {
          out += ',';
          append_key(out, "compressed");
          append_bool(out, e.compressed);
          out += ',';
          append_key(out, "gmcp");
          append_bool(out, e.gmcp);
        }
      },
      event);
}

// A little more than the batch will take, so the text is written without growing. The page
// gets a whole read's events in one message, which for a busy server is hundreds of kilobytes.
std::size_t estimated_event_size(const SessionEvent& event) {
  // 48 covers the envelope of any item; text also gets an eighth more for escapes, and text events
  // 64 more for their style. An 80-byte text event is estimated at 48 + 64 + 80 + 10 = 202.
  std::size_t size = 48;
  if (const auto* run = std::get_if<TextEvent>(&event)) {
    size += 64 + run->text.size() + run->text.size() / 8;
  } else if (const auto* echo = std::get_if<EchoEvent>(&event)) {
    size += echo->text.size() + echo->text.size() / 8;
  } else if (const auto* gmcp = std::get_if<GmcpEvent>(&event)) {
    size += 256 + gmcp->data_json.size();
  }
  return size;
}

std::size_t estimated_batch_size(std::span<const SessionEvent> main, std::span<const RoutedEvent> routed) {
  // 32 covers the message wrapper; a routed event's channel adds its length plus 16 for its
  // member.
  std::size_t size = 32;
  for (const SessionEvent& event : main) size += estimated_event_size(event);
  for (const RoutedEvent& event : routed)
    size += estimated_event_size(event.event) + (event.channel ? event.channel->size() + 16 : 0);
  return size;
}

} // namespace

namespace {

// Appends at most `bound` bytes to `out` in one step: `write` gets where to write and gives the
// end of what it wrote.
template <typename Write>
void append_bounded(std::string& out, std::size_t bound, Write write) {
  const std::size_t start = out.size();
  // resize_and_overwrite keeps the bytes before `start` and grows the string to start + bound; the
  // callback returns an offset from the buffer start, which becomes the final size, so `bound`
  // must cover everything `write` puts down.
  out.resize_and_overwrite(start + bound, [&](char* data, std::size_t) {
    return static_cast<std::size_t>(write(data + start) - data);
  });
}

char* copy_text(char* out, std::string_view text) {
  // No terminator is written; callers follow the end through the returned pointer.
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The styles of one message: each distinct style's text is written once, and later runs in that
// style copy it. A game uses a handful of styles per read.
class StyleTexts {
 public:
  // Room enough for any style with colours up to 0xFFFFFF.
  static constexpr std::size_t longest = 96;

  // The style's text, written now if it is new.
  std::string_view text(const TextStyle& style) {
    // A style with no key is rewritten into m_unkept on every call; a view into m_unkept stays
    // valid only until the next call.
    const std::optional<std::uint64_t> key = style_key(style);
    if (!key) {
      m_unkept.clear();
      append_style(m_unkept, style);
      return m_unkept;
    }
    // Linear search over at most 32 entries, enough for the few styles of one read.
    for (std::size_t i = 0; i < m_count; ++i) {
      if (m_entries[i].key == *key) return m_entries[i].view();
    }
    m_unkept.clear();
    append_style(m_unkept, style);
    // When the table is full or the text is longer than `longest`, the style is not kept and the
    // view points into m_unkept.
    if (m_count == m_entries.size() || m_unkept.size() > longest) return m_unkept;
    // Copying into the entry makes its view outlive the next call's reuse of m_unkept.
    Entry& entry = m_entries[m_count++];
    entry.key = *key;
    entry.size = m_unkept.size();
    std::memcpy(entry.text.data(), m_unkept.data(), m_unkept.size());
    return entry.view();
  }

 private:
  struct Entry {
    std::uint64_t key;
    std::array<char, longest> text;
    std::size_t size;
    std::string_view view() const { return {text.data(), size}; }
  };

  // The whole style in one number; none for colours wider than 0xRRGGBB, which are written
  // each time.
  static std::optional<std::uint64_t> style_key(const TextStyle& style) {
    // Each colour takes 25 bits, a presence bit above 24 value bits, so an absent colour differs
    // from colour 0; bg sits from bit 25 and the four flags at bits 50..53. For example, fg
    // 0xFF0000 with bold and no bg gives (1 << 24 | 0xFF0000) | 1 << 50.
    constexpr std::uint32_t widest = 0xFFFFFF;
    if ((style.fg && *style.fg > widest) || (style.bg && *style.bg > widest)) return std::nullopt;
    auto colour = [](const std::optional<std::uint32_t>& value) -> std::uint64_t {
      return value ? (std::uint64_t{1} << 24) | *value : 0;
    };
    return colour(style.fg) | (colour(style.bg) << 25) | (std::uint64_t{style.bold} << 50) |
           (std::uint64_t{style.italic} << 51) | (std::uint64_t{style.underline} << 52) |
           (std::uint64_t{style.strike} << 53);
  }

  // Past 32 distinct keyed styles, new ones are written on each use.
  std::array<Entry, 32> m_entries{};
  std::size_t m_count = 0;
  std::string m_unkept;
};

void append_routed_event(std::string& out, EventSink sink, const std::optional<std::string>& channel,
                         const SessionEvent& event, StyleTexts& styles) {
  // Most items are main-stream text: written in one step into room reserved for the longest
  // form. Their text comes from the session's decoders, which make only valid UTF-8.
  if (sink == EventSink::Main && !channel) {
    if (const auto* run = std::get_if<TextEvent>(&event)) {
      constexpr std::string_view opening = R"({"sink":"main","t":"text","text":)";
      constexpr std::string_view style_key = R"(,"style":)";
      const std::string_view style = styles.text(run->style);
      // The bound adds the opening, json_string_bound of the text size, the style key, the style
      // text and one for the closing brace; the writer must not go past it.
      const std::size_t bound =
          opening.size() + json_string_bound(run->text.size()) + style_key.size() + style.size() + 1;
      append_bounded(out, bound, [&](char* at) {
        at = copy_text(at, opening);
        at = write_json_string_of_utf8(at, run->text);
        at = copy_text(at, style_key);
        at = copy_text(at, style);
        *at++ = '}';
        return at;
      });
      return;
    }
    if (std::holds_alternative<BreakEvent>(event)) {
      out += R"({"sink":"main","t":"break"})";
      return;
    }
    // A gmcp event of the session: its package was decoded as UTF-8 with the rest of its message
    // and its data is canonical JSON text already.
    if (const auto* gmcp = std::get_if<GmcpEvent>(&event); gmcp && !gmcp->data_json.empty()) {
      constexpr std::string_view opening = R"({"sink":"main","t":"gmcp","package":)";
      constexpr std::string_view data_key = R"(,"data":)";
      const std::size_t bound = opening.size() + json_string_bound(gmcp->package.size()) + data_key.size() +
                                gmcp->data_json.size() + 1;
      append_bounded(out, bound, [&](char* at) {
        at = copy_text(at, opening);
        at = write_json_string_of_utf8(at, gmcp->package);
        at = copy_text(at, data_key);
        at = copy_text(at, gmcp->data_json);
        *at++ = '}';
        return at;
      });
      return;
    }
  }
  // General form: sink, optional channel, kind, then the kind's own members and the closing brace;
  // a text event here gets its style from append_style, not from the cache.
  out += "{\"sink\":\"";
  out += event_sink_name(sink);
  out += '"';
  if (channel) append_text_member(out, "channel", *channel);
  out += ",\"t\":\"";
  out += session_event_kind_name(session_event_kind(event));
  out += '"';
  append_event_fields(out, event);
  out += '}';
}

void append_routed_event(std::string& out, const RoutedEvent& event, StyleTexts& styles) {
  append_routed_event(out, event.sink, event.channel, event.event, styles);
}

} // namespace

void append_routed_event_json(std::string& out, const RoutedEvent& event) {
  // A fresh cache per call, so nothing is shared between single-event writes.
  StyleTexts styles;
  append_routed_event(out, event, styles);
}

void write_events_message(std::span<const SessionEvent> main, std::span<const RoutedEvent> routed,
                          std::string& out) {
  // Clearing rather than replacing lets `out` keep its capacity from the previous message.
  out.clear();
  out.reserve(estimated_batch_size(main, routed));
  out += R"({"kind":"events","events":[)";
  StyleTexts styles;
  bool first = true;
  // One empty channel is shared by all main events, which are written as main-sink items.
  const std::optional<std::string> no_channel;
  for (const SessionEvent& event : main) {
    if (!first) out += ',';
    first = false;
    append_routed_event(out, EventSink::Main, no_channel, event, styles);
  }
  // Routed events follow the main ones in the same array; `first` spans both loops, so the comma
  // rule holds across the join.
  for (const RoutedEvent& event : routed) {
    if (!first) out += ',';
    first = false;
    append_routed_event(out, event, styles);
  }
  out += "]}";
}

void write_events_message(std::span<const RoutedEvent> events, std::string& out) {
  write_events_message({}, events, out);
}

std::string write_events_message(std::span<const RoutedEvent> events) {
  std::string out;
  write_events_message(events, out);
  return out;
}

std::string write_connection_event(const ConnectionEvent& event) {
  std::string out;
  switch (event.kind) {
    case ConnectionEventKind::Connecting:
      out = R"({"kind":"connecting"})";
      break;
    case ConnectionEventKind::Connected:
      out = R"({"kind":"connected"})";
      break;
    case ConnectionEventKind::Events:
      out = write_events_message(event.events);
      break;
    case ConnectionEventKind::Disconnected:
      out = R"({"kind":"disconnected","reason":)";
      // A normal end writes reason as null; an error writes its text as a JSON string.
      if (event.reason) {
        append_json_string(out, *event.reason);
      } else {
        out += "null";
      }
      out += '}';
      break;
  }
  return out;
}

void emit_events_message(ConnectionEventChannel& channel, std::span<const RoutedEvent> events,
                         std::string& text) {
  // The caller's `text` buffer is overwritten on each call, so its storage is reused.
  write_events_message(events, text);
  channel.send_json_text(text);
}

void emit_connection_event(ConnectionEventChannel& channel, ConnectionEvent event) {
  channel.send_json_text(write_connection_event(event));
}

} // namespace quorath

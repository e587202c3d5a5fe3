#include "core/gmcp.hpp"

#include <algorithm>
#include <deque>
#include <string>

#include "core/ansi/ansi_parser.hpp"
#include "base/client_version.hpp"
#include "base/json_depth.hpp"
#include "base/json_writer.hpp"
#include "base/utf8.hpp"
#include "core/input_limits.hpp"
#include "core/json_canonical.hpp"
#include "core/json_fast_reader.hpp"
#include "core/telnet.hpp"
#include "core/unicode_text.hpp"

namespace quorath {

namespace {

constexpr std::string_view client_name = "Quorath Client";

// Deeper nesting is refused as malformed, as common JSON readers do, so that writing the value
// back (which recurses) can never exhaust the stack.
constexpr std::size_t max_json_depth = 128;

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool nesting_within_limit(std::string_view text) {
  return !json_too_deep_at(text, max_json_depth);
}

std::optional<JsonValue> parse_strict(std::string_view text) {
  if (auto value = read_json_fast(text)) return value;
  if (!nesting_within_limit(text)) return std::nullopt;
  JsonValue value = JsonValue::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Servers put raw control characters (line feeds above all) into strings; escaping them inside
// strings is the one repair tried.
std::string repair_json(std::string_view body) {
  std::string out;
  out.reserve(body.size() + 16);
  bool in_string = false;
  bool escaped = false;
  for (std::size_t pos = 0; pos < body.size();) {
    const Utf8Char ch = read_utf8_char(body, pos);
    const std::string_view original = body.substr(pos, ch.length);
    pos += ch.length;
    if (in_string && ch.cp < 0x20) {
      constexpr char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[(ch.cp >> 4) & 0xF];
      out += hex[ch.cp & 0xF];
    } else if (escaped) {
      out += original;
      escaped = false;
    } else if (in_string && ch.cp == '\\') {
      out += original;
      escaped = true;
    } else {
      if (ch.cp == '"') in_string = !in_string;
      out += original;
    }
  }
  return out;
}

// The decoded text of member `key`, when `json` is an object and that member a text.
std::optional<std::string> text_member(std::string_view json, std::string_view key) {
  const auto value = canonical_member(json, key);
  if (!value) return std::nullopt;
  std::string scratch;
  const auto text = canonical_string(*value, scratch);
  if (!text) return std::nullopt;
  return std::string(*text);
}

void read_room_chars(Session& session, std::string_view data) {
  session.mob_names.clear();
  session.player_names.clear();
  for_each_canonical_item(data, [&](std::string_view item) {
    const auto type = text_member(item, "type");
    if (!type || (*type != "mob" && *type != "player")) return;
    const auto name = text_member(item, "name");
    if (!name) return;
    (*type == "mob" ? session.mob_names : session.player_names).push_back(to_lower_unicode(*name));
  });
}

void read_who_list(Session& session, std::string_view data) {
  std::vector<std::string> names;
  if (const auto players = canonical_member(data, "players")) {
    for_each_canonical_item(*players, [&](std::string_view item) {
      if (const auto name = text_member(item, "name")) names.push_back(to_lower_unicode(*name));
    });
  }
  session.who_list = std::move(names);
}

// The talker's name without colour codes: "&&" is one "&", "&" and the next character go.
std::string strip_colour_codes(std::string_view talker) {
  std::string out;
  out.reserve(talker.size());
  for (std::size_t pos = 0; pos < talker.size();) {
    if (talker[pos] != '&' || pos + 1 == talker.size()) {
      const std::size_t length = read_utf8_char(talker, pos).length;
      out.append(talker.substr(pos, length));
      pos += length;
    } else if (talker[pos + 1] == '&') {
      out += '&';
      pos += 2;
    } else {
      pos += 1 + read_utf8_char(talker, pos + 1).length;
    }
  }
  return out;
}

bool contains(const std::vector<std::string>& names, const std::string& key) {
  return std::ranges::find(names, key) != names.end();
}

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

// Whether a "say" was spoken by a non-player character, from what GMCP told of the room, the
// user's character and the players online.
bool spoken_by_non_player(const Session& session, std::string_view data) {
  const std::optional<std::string> talker_text = text_member(data, "talker");
  const std::string talker = strip_colour_codes(talker_text.value_or(std::string()));
  const std::string key = to_lower_unicode(trim_unicode_white_space(talker));
  if (contains(session.mob_names, key)) return true;
  if (key == session.own_name) return false;
  if (contains(session.player_names, key)) return false;
  if (key.ends_with("algu\u00e9m")) return false;
  if (first_letter_is_lower_case(talker)) return true;
  if (!session.who_list) return false;
  return !contains(*session.who_list, key);
}

void read_channel_text(Session& session, std::string& data) {
  const std::optional<std::string> channel = text_member(data, "channel");
  if (channel != "say" || !spoken_by_non_player(session, data)) {
    if (const auto text = text_member(data, "text")) route_comm_text(session, *text, channel);
    return;
  }
  // Shown in the main window only, marked for the page.
  set_canonical_member(data, "npc", "true");
}

// Runs the handler of the package, if the session reads it, on its data's canonical text.
void read_package(Session& session, std::string_view package, std::string& data) {
  if (equals_ignoring_ascii_case(package, "Room.Chars")) {
    read_room_chars(session, data);
  } else if (equals_ignoring_ascii_case(package, "Char.Status")) {
    if (const auto name = text_member(data, "name")) session.own_name = to_lower_unicode(*name);
  } else if (equals_ignoring_ascii_case(package, "Comm.Channel")) {
    if (const auto text = text_member(data, "msg"))
      route_comm_text(session, *text, text_member(data, "chan"));
  } else if (equals_ignoring_ascii_case(package, "Quorath.Who.List")) {
    read_who_list(session, data);
  } else if (equals_ignoring_ascii_case(package, "Comm.Channel.Text")) {
    read_channel_text(session, data);
  }
}

} // namespace

JsonValue parse_gmcp_body(std::string_view body) {
  if (auto value = parse_strict(body)) return std::move(*value);
  if (auto repaired = parse_strict(repair_json(body))) return std::move(*repaired);
  return JsonValue(nullptr);
}

void send_gmcp(Session& session, std::string_view package, const JsonValue& data) {
  if (!session.remote_enabled[telnet::option_gmcp]) return;
  std::string text(package);
  text += ' ';
  append_json_value(text, data);
  const auto framed = frame_subnegotiation(
      telnet::option_gmcp, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  session.outgoing.insert(session.outgoing.end(), framed.begin(), framed.end());
}

void send_gmcp_hello(Session& session) {
  JsonValue hello = JsonValue::object();
  hello["client"] = client_name;
  hello["version"] = client_version;
  send_gmcp(session, "Core.Hello", hello);
  JsonValue supports = JsonValue::array();
  for (const std::string_view entry : gmcp_supported_packages) supports.push_back(entry);
  send_gmcp(session, "Core.Supports.Set", supports);
}

void handle_gmcp_message(Session& session, std::span<const std::uint8_t> data,
                         std::vector<SessionEvent>& events) {
  const std::string_view raw(reinterpret_cast<const char*>(data.data()), data.size());
  // Well-formed messages, nearly all of them, are read where they lie.
  std::string decoded;
  if (!is_valid_utf8(raw)) decoded = decode_utf8_lossy(data);
  const std::string_view text = decoded.empty() ? raw : std::string_view(decoded);
  const std::size_t space = text.find(' ');
  const std::string_view body = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  const std::string_view trimmed = trim_unicode_white_space(body);
  // The data is kept as its canonical text, written without a tree when the quick grammar
  // covers it; the packages the session reads are read from that text too.
  GmcpEvent event{std::string(text.substr(0, space)), nullptr, {}};
  if (!session.gmcp_json.append(event.data_json, trimmed))
    append_json_value(event.data_json, parse_gmcp_body(trimmed));
  read_package(session, event.package, event.data_json);
  events.emplace_back(std::move(event));
}

namespace {

// Remembered lines expire after main-stream line ends; a server that sends only comm lines would
// otherwise make the queue grow for ever, so past either bound the oldest are forgotten.
void remember_comm_line(Session& session, std::string plain) {
  std::deque<RecentCommLine>& lines = session.recent_comm_lines;
  lines.push_back(RecentCommLine{std::move(plain), 0});
  std::size_t bytes = 0;
  for (const RecentCommLine& line : lines) bytes += line.text.size();
  while (lines.size() > 1 && (lines.size() > recent_comm_lines_limit || bytes > recent_comm_bytes_limit)) {
    bytes -= lines.front().text.size();
    lines.pop_front();
  }
}

} // namespace

void route_comm_line(Session& session, const JsonValue& message) {
  const auto text_of = [&](std::string_view key) -> const std::string* {
    if (!message.is_object()) return nullptr;
    const auto it = message.find(key);
    return it != message.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* text = text_of("text");
  if (!text) return;
  const std::string* channel = text_of("channel");
  route_comm_text(session, *text, channel ? std::optional<std::string>(*channel) : std::nullopt);
}

void route_comm_text(Session& session, std::string_view text, const std::optional<std::string>& channel) {
  AnsiParser parser;
  std::vector<SessionEvent> parsed;
  ansi_feed(parser, text, parsed);

  std::string plain;
  for (auto& event : parsed) {
    if (auto* run = std::get_if<TextEvent>(&event)) {
      plain += run->text;
    } else if (!std::holds_alternative<BreakEvent>(event)) {
      continue;
    }
    session.comm_events.push_back(RoutedEvent{EventSink::Comm, channel, std::move(event)});
  }
  session.comm_events.push_back(RoutedEvent{EventSink::Comm, channel, BreakEvent{}});
  if (!session.config.comm_in_main) remember_comm_line(session, std::move(plain));
}

} // namespace quorath

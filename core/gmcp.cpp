/*
 * Handles GMCP for a session. On the way out, send_gmcp writes the package name, a space and
 * compact JSON, frames that as a subnegotiation and appends it to the session's outgoing bytes;
 * send_gmcp_hello uses it twice. On the way in, handle_gmcp_message splits the package from the
 * body and turns the body into canonical JSON text, through the quick writer or else a strict
 * parse with one repair. read_package then updates session state or routes channel text, and a
 * GmcpEvent is queued. Channel text runs through an ANSI parser and is pushed as comm events,
 * closed by a break.
 */
#include "core/gmcp.hpp"

#include <algorithm>
#include <string>

#include "base/client_version.hpp"
#include "base/json_depth.hpp"
#include "base/json_writer.hpp"
#include "base/utf8.hpp"
#include "core/ansi/ansi_parser.hpp"
#include "core/gmcp_state.hpp"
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

bool nesting_within_limit(std::string_view text) {
  return !json_too_deep_at(text, max_json_depth);
}

std::optional<JsonValue> parse_strict(std::string_view text) {
  // The quick reader goes first. When it declines, the depth check guards the full parser, which
  // runs without exceptions, so a malformed body shows up as a discarded value.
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
      // A quote toggles the string state only when it is not escaped, because an escaped character
      // takes the earlier branch.
      if (ch.cp == '"') in_string = !in_string;
      out += original;
    }
  }
  return out;
}

void read_channel_text(Session& session, std::string& data) {
  const std::optional<std::string> channel = gmcp_text_member(data, "channel");
  // Any message other than a "say" from a non-player goes to the comm stream when it has text. A
  // non-player "say" is not routed; instead its data gains an npc member.
  if (channel != "say" || !session.gmcp.spoken_by_non_player(data)) {
    if (const auto text = gmcp_text_member(data, "text")) route_comm_text(session, *text, channel);
    return;
  }
  // Shown in the main window only, marked for the page.
  set_canonical_member(data, "npc", "true");
}

// Runs the handler of the package, if the session reads it, on its data's canonical text.
void read_package(Session& session, std::string_view package, std::string& data) {
  if (gmcp_package_is(package, "Comm.Channel")) {
    if (const auto text = gmcp_text_member(data, "msg"))
      route_comm_text(session, *text, gmcp_text_member(data, "chan"));
  } else if (gmcp_package_is(package, "Comm.Channel.Text")) {
    read_channel_text(session, data);
  } else {
    // Other packages go to GmcpState::learn, which ignores those it does not handle.
    session.gmcp.learn(package, data);
  }
}

} // namespace

JsonValue parse_gmcp_body(std::string_view body) {
  if (auto value = parse_strict(body)) return std::move(*value);
  if (auto repaired = parse_strict(repair_json(body))) return std::move(*repaired);
  // This is reached when neither the body nor its repaired form parses, an empty body included.
  return JsonValue(nullptr);
}

void send_gmcp(Session& session, std::string_view package, const JsonValue& data) {
  if (!session.options.remote_enabled(telnet::option_gmcp)) return;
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
  // Invalid UTF-8 is decoded lossily into a copy, and the view below then points at that copy.
  if (!is_valid_utf8(raw)) decoded = decode_utf8_lossy(data);
  const std::string_view text = decoded.empty() ? raw : std::string_view(decoded);
  const std::size_t space = text.find(' ');
  // With no space the package is the whole text and the body is empty. For example, "Core.Ping"
  // gives package "Core.Ping", because substr(0, npos) keeps everything.
  const std::string_view body = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  const std::string_view trimmed = trim_unicode_white_space(body);
  // The data is kept as its canonical text, written without a tree when the quick grammar
  // covers it; the packages the session reads are read from that text too.
  GmcpEvent event{std::string(text.substr(0, space)), nullptr, {}};
  // When the quick writer declines, the body is parsed (with one repair) and written back; a body
  // that cannot be parsed is stored as null.
  if (!session.gmcp.append_canonical(event.data_json, trimmed))
    append_json_value(event.data_json, parse_gmcp_body(trimmed));
  // The handler runs before the event is moved out. read_channel_text may add an npc member to
  // data_json, and the queued event carries that change.
  read_package(session, event.package, event.data_json);
  events.emplace_back(std::move(event));
}

void route_comm_line(Session& session, const JsonValue& message) {
  // Gives the member only when the message is an object and the member is a string. Any other
  // shape gives null, so a message without string text is dropped.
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
    // Text runs are gathered into plain and, like breaks, forwarded as comm events; every other
    // parsed event is discarded.
    if (auto* run = std::get_if<TextEvent>(&event)) {
      plain += run->text;
    } else if (!std::holds_alternative<BreakEvent>(event)) {
      continue;
    }
    session.comm_events.push_back(RoutedEvent{EventSink::Comm, channel, std::move(event)});
  }
  // A closing break always ends the routed message, even when the text produced no events.
  session.comm_events.push_back(RoutedEvent{EventSink::Comm, channel, BreakEvent{}});
  // Plain text goes to session.comm.remember only when config.comm_in_main is false.
  if (!session.config.comm_in_main) session.comm.remember(std::move(plain));
}

} // namespace quorath

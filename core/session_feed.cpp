#include "core/session_feed.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/gmcp.hpp"
#include "core/input_limits.hpp"
#include "core/telnet.hpp"

namespace quorath {

namespace {

// The data bytes gathered between two telnet commands. Most runs are one stretch of the input
// and are handed on without a copy; an escaped 0xFF (IAC IAC) splits the stretch, and from then
// on the run is copied into `scratch`.
class DataRun {
 public:
  explicit DataRun(std::vector<std::uint8_t>& scratch) : m_scratch(scratch) {}

  void append(const std::uint8_t* begin, std::size_t length) {
    if (length == 0) return;
    if (m_copied) {
      m_scratch.insert(m_scratch.end(), begin, begin + length);
    } else if (m_length == 0) {
      m_begin = begin;
      m_length = length;
    } else if (m_begin + m_length == begin) {
      m_length += length;
    } else {
      copy_out();
      m_scratch.insert(m_scratch.end(), begin, begin + length);
    }
  }

  void append_escaped_iac() {
    if (!m_copied) copy_out();
    m_scratch.push_back(telnet::iac);
  }

  bool empty() const { return m_copied ? m_scratch.empty() : m_length == 0; }

  std::span<const std::uint8_t> bytes() const {
    if (m_copied) return m_scratch;
    return {m_begin, m_length};
  }

  void clear() {
    m_copied = false;
    m_length = 0;
    m_scratch.clear();
  }

 private:
  void copy_out() {
    m_scratch.assign(m_begin, m_begin + m_length);
    m_copied = true;
  }

  std::vector<std::uint8_t>& m_scratch;
  const std::uint8_t* m_begin = nullptr;
  std::size_t m_length = 0;
  bool m_copied = false;
};

// Collects subnegotiation bytes up to the limit; past it the whole subnegotiation is dropped.
void collect_subnegotiation(Session& session, const std::uint8_t* begin, std::size_t length) {
  if (session.sb_overflow) return;
  if (session.sb_data.size() + length > subnegotiation_limit) {
    session.sb_overflow = true;
    std::vector<std::uint8_t>().swap(session.sb_data);
    return;
  }
  session.sb_data.insert(session.sb_data.end(), begin, begin + length);
}

// The current line keeps its last bytes only, cut where a character starts.
void keep_line_tail(std::string& line) {
  if (line.size() <= current_line_limit) return;
  std::size_t cut = line.size() - current_line_limit;
  while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) ++cut;
  line.erase(0, cut);
}

Consent consent(bool agreed) {
  return agreed ? Consent::Agree : Consent::Refuse;
}

// The options the client accepts from the server, and the one it performs itself.
Consent remote_consent(const SessionConfig& config, std::uint8_t option) {
  switch (option) {
    case telnet::option_echo:
    case telnet::option_eor:
      return Consent::Agree;
    case telnet::option_mccp2:
      return consent(config.allow_mccp);
    case telnet::option_gmcp:
      return consent(config.allow_gmcp);
    default:
      return Consent::Refuse;
  }
}

void handle_negotiation(Session& session, std::uint8_t verb, std::uint8_t option,
                        std::vector<SessionEvent>& events) {
  RemoteChange change = RemoteChange::None;
  switch (verb) {
    case telnet::will:
      change = session.options.receive_will(option, remote_consent(session.config, option), session.outgoing);
      break;
    case telnet::wont:
      change = session.options.receive_wont(option, session.outgoing);
      break;
    case telnet::do_:
      session.options.receive_do(option, consent(option == telnet::option_ttype), session.outgoing);
      return;
    default: // DONT
      session.options.receive_dont(option, session.outgoing);
      return;
  }
  if (change == RemoteChange::None || option != telnet::option_gmcp) return;
  if (change == RemoteChange::Enabled) send_gmcp_hello(session);
  events.emplace_back(session_status(session));
}

void send_terminal_type(Session& session) {
  const std::string_view name = terminal_type_names[std::min<std::size_t>(session.ttype_index, 3)];
  session.ttype_index = static_cast<std::uint8_t>((session.ttype_index + 1) % 5);
  std::vector<std::uint8_t> data;
  data.reserve(name.size() + 1);
  data.push_back(telnet::ttype_is);
  data.insert(data.end(), name.begin(), name.end());
  const auto framed = frame_subnegotiation(telnet::option_ttype, data);
  session.outgoing.insert(session.outgoing.end(), framed.begin(), framed.end());
}

void handle_subnegotiation(Session& session, std::uint8_t option, std::span<const std::uint8_t> data,
                           std::vector<SessionEvent>& events) {
  if (option == telnet::option_ttype) {
    // Answered whether or not we agreed to TTYPE: some servers ask without negotiating.
    if (!data.empty() && data[0] == telnet::ttype_send) send_terminal_type(session);
  } else if (option == telnet::option_gmcp && session.options.remote_enabled(telnet::option_gmcp)) {
    handle_gmcp_message(session, data, events);
  }
}

// Decodes one data run, parses its escapes and keeps the plain text of the current line.
void handle_data(Session& session, std::span<const std::uint8_t> bytes, std::string& text,
                 std::vector<SessionEvent>& events) {
  text.clear();
  decode_incoming(session.decoder, bytes, text);
  const std::size_t first = events.size();
  ansi_feed(session.ansi, text, events);
  for (std::size_t i = first; i < events.size(); ++i) {
    if (const auto* run = std::get_if<TextEvent>(&events[i])) {
      session.current_line += run->text;
      session.line_marked_prompt = false;
    } else if (std::holds_alternative<BreakEvent>(events[i]) ||
               std::holds_alternative<ClearScreenEvent>(events[i])) {
      session.current_line.clear();
      session.line_marked_prompt = false;
    }
  }
  keep_line_tail(session.current_line);
}

} // namespace

// Each token is acted on as soon as it is complete, so a WILL MCCP2 accepted earlier in the
// same input arms the stop at the start sequence exactly as it would across two reads.
std::size_t session_feed(Session& session, std::span<const std::uint8_t> bytes,
                         std::vector<SessionEvent>& events) {
  const std::uint8_t* const input = bytes.data();
  const std::size_t size = bytes.size();
  std::vector<std::uint8_t> scratch;
  DataRun run(scratch);
  std::string& text = session.decoded_text;

  auto flush_data = [&] {
    if (run.empty()) return;
    handle_data(session, run.bytes(), text, events);
    run.clear();
  };

  // Game text makes an event every few dozen bytes; room for them up front spares a large read
  // the repeated moving of a growing list.
  const std::size_t expected_events = size / 32;
  if (events.capacity() - events.size() < expected_events) events.reserve(events.size() + expected_events);

  std::size_t pos = 0;
  while (pos < size) {
    switch (session.parse_state) {
      case TelnetParseState::Data: {
        const void* found = std::memchr(input + pos, telnet::iac, size - pos);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - input) : size;
        run.append(input + pos, end - pos);
        pos = end;
        if (found) {
          session.server_sent_iac = true;
          session.parse_state = TelnetParseState::Iac;
          ++pos;
        }
        break;
      }
      case TelnetParseState::Iac: {
        const std::uint8_t byte = input[pos++];
        if (byte >= telnet::will && byte <= telnet::dont) {
          session.pending_verb = byte;
          session.parse_state = TelnetParseState::Verb;
        } else if (byte == telnet::sb) {
          session.sb_option.reset();
          session.sb_data.clear();
          session.sb_overflow = false;
          session.parse_state = TelnetParseState::Subneg;
        } else if (byte == telnet::iac) {
          run.append_escaped_iac();
          session.parse_state = TelnetParseState::Data;
        } else {
          // A bare command (GA, EOR, NOP, a stray SE, or anything unknown) ends the data run and
          // is otherwise ignored, except that GA and EOR mark the line before them as a prompt.
          flush_data();
          if (byte == telnet::ga || byte == telnet::eor) session.line_marked_prompt = true;
          session.parse_state = TelnetParseState::Data;
        }
        break;
      }
      case TelnetParseState::Verb: {
        const std::uint8_t option = input[pos++];
        flush_data();
        session.parse_state = TelnetParseState::Data;
        handle_negotiation(session, session.pending_verb, option, events);
        break;
      }
      case TelnetParseState::Subneg: {
        if (!session.sb_option) {
          const std::uint8_t byte = input[pos++];
          if (byte == telnet::iac) {
            session.parse_state = TelnetParseState::SubnegIac;
          } else {
            session.sb_option = byte;
          }
          break;
        }
        const void* found = std::memchr(input + pos, telnet::iac, size - pos);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - input) : size;
        collect_subnegotiation(session, input + pos, end - pos);
        pos = end;
        if (found) {
          session.parse_state = TelnetParseState::SubnegIac;
          ++pos;
        }
        break;
      }
      case TelnetParseState::SubnegIac: {
        const std::uint8_t byte = input[pos++];
        if (byte == telnet::iac && !session.sb_option) {
          // A doubled IAC in the option's place is option 255, not data before the option.
          session.sb_option = byte;
          session.parse_state = TelnetParseState::Subneg;
          break;
        }
        if (byte == telnet::iac) {
          collect_subnegotiation(session, &byte, 1);
          session.parse_state = TelnetParseState::Subneg;
          break;
        }
        session.parse_state = TelnetParseState::Data;
        if (byte != telnet::se) {
          // An aborted subnegotiation: the byte is dropped and what was collected is never
          // delivered; the next IAC SB discards it.
          break;
        }
        flush_data();
        const std::uint8_t option = session.sb_option.value_or(0);
        session.sb_option.reset();
        if (std::exchange(session.sb_overflow, false)) break;
        // Handling a subnegotiation never touches sb_data, so it is read in place and keeps its
        // capacity for the next one.
        handle_subnegotiation(session, option, session.sb_data, events);
        session.sb_data.clear();
        if (option == telnet::option_mccp2 && session.mccp_armed()) {
          // Everything after the start sequence is compressed. When a stream runs already and
          // the sequence is the last byte of this (inflated) input, the running stream is kept.
          const bool bytes_follow = pos < size || session.compression.feed_continues();
          if (!session.compression.active() || bytes_follow) {
            session.compression.start();
            events.emplace_back(session_status(session));
          }
          return pos;
        }
        break;
      }
    }
  }
  flush_data();
  return size;
}

} // namespace quorath

#pragma once
// The state of every telnet option, for our side ("us": we perform it) and the server's ("him":
// it performs it), kept as RFC 1143 describes (the "Q method"), so that a request is never
// answered twice and the two sides cannot loop. Which options are wanted is decided by the
// caller; this table only says what to send and what changed.
#include <array>
#include <cstdint>
#include <vector>

namespace quorath {

// One side of an option. A side waiting for an answer may also hold the opposite wish, queued
// for when the answer comes.
enum class OptionState : unsigned char { No, Yes, WantNo, WantYes };

struct OptionSide {
  OptionState state = OptionState::No;
  // While waiting (WantNo, WantYes): the opposite was asked for meanwhile.
  bool queued = false;

  bool operator==(const OptionSide&) const = default;
};

struct OptionEntry {
  OptionSide us;
  OptionSide him;
  // Refused once, in either direction: an option is never refused again.
  bool refused = false;
  // The server's last word on the option was WILL.
  bool offered = false;

  bool operator==(const OptionEntry&) const = default;
};

// What a step did to the server's side of an option.
enum class RemoteChange : unsigned char { None, Enabled, Disabled };

// Whether the caller wants an option that the other side offers or asks for.
enum class Consent : unsigned char { Refuse, Agree };

class TelnetOptions {
 public:
  // The server performs the option with our agreement.
  bool remote_enabled(std::uint8_t option) const { return m_table[option].him.state == OptionState::Yes; }
  // We perform the option with the server's agreement.
  bool local_enabled(std::uint8_t option) const { return m_table[option].us.state == OptionState::Yes; }
  bool refused(std::uint8_t option) const { return m_table[option].refused; }
  // The server's last word on the option was WILL.
  bool offered(std::uint8_t option) const { return m_table[option].offered; }
  // We asked the server to perform the option and wait for its answer.
  bool remote_requested(std::uint8_t option) const {
    return m_table[option].him.state == OptionState::WantYes;
  }
  const OptionEntry& entry(std::uint8_t option) const { return m_table[option]; }

  // The answers to what the server sent, each reply appended to `out` as IAC, verb, option.
  RemoteChange receive_will(std::uint8_t option, Consent consent, std::vector<std::uint8_t>& out);
  RemoteChange receive_wont(std::uint8_t option, std::vector<std::uint8_t>& out);
  void receive_do(std::uint8_t option, Consent consent, std::vector<std::uint8_t>& out);
  void receive_dont(std::uint8_t option, std::vector<std::uint8_t>& out);

  // We want the server to perform the option: an offer that still stands is taken at once,
  // otherwise we ask (DO) and wait for its WILL.
  RemoteChange enable_remote(std::uint8_t option, std::vector<std::uint8_t>& out);
  // We want the server to stop performing the option (DONT); it counts as off at once.
  RemoteChange disable_remote(std::uint8_t option, std::vector<std::uint8_t>& out);

 private:
  std::array<OptionEntry, 256> m_table{};
};

} // namespace quorath

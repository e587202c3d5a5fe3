#include "core/telnet_options.hpp"

#include "core/telnet.hpp"

namespace quorath {

namespace {

void send(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option) {
  out.insert(out.end(), {telnet::iac, verb, option});
}

// An option is refused at most once for the life of the session, whichever direction asked.
void refuse(OptionEntry& entry, std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& out) {
  if (entry.refused) return;
  entry.refused = true;
  send(out, verb, option);
}

// The verbs that answer for one side: DO and DONT for the server's, WILL and WONT for ours.
struct Answers {
  std::uint8_t yes;
  std::uint8_t no;
};

// The other side wants `side` on (WILL for the server's side, DO for ours).
RemoteChange answer_enable(OptionEntry& entry, OptionSide& side, Answers answers, std::uint8_t option,
                           Consent consent, std::vector<std::uint8_t>& out) {
  switch (side.state) {
    case OptionState::Yes:
      return RemoteChange::None;
    case OptionState::WantYes:
      // The answer to our request. When we changed our mind meanwhile the other side now thinks
      // the option is on, so it is told otherwise, whether or not the option was refused before.
      if (side.queued || consent == Consent::Refuse) {
        side = {OptionState::WantNo, false};
        send(out, answers.no, option);
        return RemoteChange::None;
      }
      side = {OptionState::Yes, false};
      return RemoteChange::Enabled;
    case OptionState::WantNo:
      if (side.queued) {
        side = {OptionState::Yes, false};
        return RemoteChange::Enabled;
      }
      // A request that crossed our refusal: taken as a new one, answered below.
      side = {OptionState::No, false};
      break;
    case OptionState::No:
      break;
  }
  if (consent == Consent::Refuse) {
    refuse(entry, answers.no, option, out);
    return RemoteChange::None;
  }
  side.state = OptionState::Yes;
  send(out, answers.yes, option);
  return RemoteChange::Enabled;
}

// The other side wants `side` off (WONT for the server's side, DONT for ours).
RemoteChange answer_disable(OptionSide& side, Answers answers, std::uint8_t option,
                            std::vector<std::uint8_t>& out) {
  switch (side.state) {
    case OptionState::No:
      return RemoteChange::None;
    case OptionState::Yes:
      side.state = OptionState::No;
      send(out, answers.no, option);
      return RemoteChange::Disabled;
    case OptionState::WantNo:
      if (side.queued) {
        side = {OptionState::WantYes, false};
        send(out, answers.yes, option);
      } else {
        side.state = OptionState::No;
      }
      return RemoteChange::None;
    case OptionState::WantYes:
      // Our request is refused; nothing is asked again until the caller wants it once more.
      side = {OptionState::No, false};
      return RemoteChange::None;
  }
  return RemoteChange::None;
}

} // namespace

RemoteChange TelnetOptions::receive_will(std::uint8_t option, Consent consent,
                                         std::vector<std::uint8_t>& out) {
  OptionEntry& entry = m_table[option];
  entry.offered = true;
  return answer_enable(entry, entry.him, {telnet::do_, telnet::dont}, option, consent, out);
}

RemoteChange TelnetOptions::receive_wont(std::uint8_t option, std::vector<std::uint8_t>& out) {
  OptionEntry& entry = m_table[option];
  entry.offered = false;
  return answer_disable(entry.him, {telnet::do_, telnet::dont}, option, out);
}

void TelnetOptions::receive_do(std::uint8_t option, Consent consent, std::vector<std::uint8_t>& out) {
  OptionEntry& entry = m_table[option];
  answer_enable(entry, entry.us, {telnet::will, telnet::wont}, option, consent, out);
}

void TelnetOptions::receive_dont(std::uint8_t option, std::vector<std::uint8_t>& out) {
  answer_disable(m_table[option].us, {telnet::will, telnet::wont}, option, out);
}

RemoteChange TelnetOptions::enable_remote(std::uint8_t option, std::vector<std::uint8_t>& out) {
  OptionEntry& entry = m_table[option];
  OptionSide& him = entry.him;
  if (him.state == OptionState::Yes) return RemoteChange::None;
  if (entry.offered) {
    // The server said WILL and has not withdrawn it: our DO is its agreement.
    him = {OptionState::Yes, false};
    send(out, telnet::do_, option);
    return RemoteChange::Enabled;
  }
  switch (him.state) {
    case OptionState::No:
      him = {OptionState::WantYes, false};
      send(out, telnet::do_, option);
      break;
    case OptionState::WantNo:
      him.queued = true;
      break;
    case OptionState::WantYes:
      him.queued = false;
      break;
    case OptionState::Yes:
      break;
  }
  return RemoteChange::None;
}

RemoteChange TelnetOptions::disable_remote(std::uint8_t option, std::vector<std::uint8_t>& out) {
  OptionSide& him = m_table[option].him;
  switch (him.state) {
    case OptionState::Yes:
      him = {OptionState::WantNo, false};
      send(out, telnet::dont, option);
      return RemoteChange::Disabled;
    case OptionState::WantYes:
      him.queued = true;
      return RemoteChange::None;
    case OptionState::WantNo:
      him.queued = false;
      return RemoteChange::None;
    case OptionState::No:
      return RemoteChange::None;
  }
  return RemoteChange::None;
}

} // namespace quorath

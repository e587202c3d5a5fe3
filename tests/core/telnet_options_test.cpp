/*
 * Tests TelnetOptions, which keeps a negotiation entry for each option number with a "him" side
 * for the server and an "us" side for the client, following the Q method state names. WILL and
 * WONT, enable_remote and disable_remote move the him side, and DO and DONT move the us side. Each
 * call appends any reply bytes to the vector it is given. The tests check those bytes, the states
 * of both sides and the RemoteChange each call returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/telnet_options.hpp"
#include "tests/core/session_test_support.hpp"

namespace quorath {
namespace {

using namespace quorath::testing;

// Gives each state the name the tables use; "?" is only reached by a value outside the four
// enumerators.
std::string_view state_name(OptionState state) {
  switch (state) {
    case OptionState::No:
      return "No";
    case OptionState::Yes:
      return "Yes";
    case OptionState::WantNo:
      return "WantNo";
    case OptionState::WantYes:
      return "WantYes";
  }
  return "?";
}

std::string describe_side(const OptionSide& side) {
  // A pending change of mind shows as a suffix, e.g. WantYes with queued set reads
  // "WantYes+queued".
  return std::string(state_name(side.state)) + (side.queued ? "+queued" : "");
}

// One option through a sequence of steps, each with the bytes it sends and where both sides
// stand after it.
TEST(TelnetOptions, QMethodSteps) {
  constexpr std::uint8_t option = 42;
  // sent holds the exact bytes a step must emit, and an empty value means it must stay silent; him
  // and us are the expected states of both sides after the step.
  struct Step {
    const char* action; // will+ will- wont do+ do- dont enable disable
    Bytes sent;
    const char* him;
    const char* us;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Rows to note: WONT while we are waiting in WantYes gives No without a reply. disable while in
  // WantYes only sets queued, and the WILL that answers is then turned down with DONT. enable
  // while in WantNo sends DO and reads Yes at once. A refused WILL leaves an offer that a later
  // enable takes at once.
  const std::vector<Case> cases = {
      {"an offer taken once", {{"will+", bytes({IAC, DO, option}), "Yes", "No"}, {"will+", {}, "Yes", "No"}}},
      {"an offer refused once, and never refused again either way",
       {{"will-", bytes({IAC, DONT, option}), "No", "No"},
        {"will-", {}, "No", "No"},
        {"do-", {}, "No", "No"}}},
      {"withdrawn while on: acknowledged once",
       {{"will+", bytes({IAC, DO, option}), "Yes", "No"},
        {"wont", bytes({IAC, DONT, option}), "No", "No"},
        {"wont", {}, "No", "No"}}},
      {"asked for, then agreed: no second DO",
       {{"enable", bytes({IAC, DO, option}), "WantYes", "No"},
        {"enable", {}, "WantYes", "No"},
        {"will+", {}, "Yes", "No"}}},
      {"asked for and refused, then asked again",
       {{"enable", bytes({IAC, DO, option}), "WantYes", "No"},
        {"wont", {}, "No", "No"},
        {"enable", bytes({IAC, DO, option}), "WantYes", "No"}}},
      {"the wish changes before the answer",
       {{"enable", bytes({IAC, DO, option}), "WantYes", "No"},
        {"disable", {}, "WantYes+queued", "No"},
        {"will-", bytes({IAC, DONT, option}), "WantNo", "No"},
        {"wont", {}, "No", "No"}}},
      {"the wish changes back before the answer",
       {{"enable", bytes({IAC, DO, option}), "WantYes", "No"},
        {"disable", {}, "WantYes+queued", "No"},
        {"enable", {}, "WantYes", "No"},
        {"will+", {}, "Yes", "No"}}},
      {"switched off: off at once, the answer ends it",
       {{"will+", bytes({IAC, DO, option}), "Yes", "No"},
        {"disable", bytes({IAC, DONT, option}), "WantNo", "No"},
        {"wont", {}, "No", "No"}}},
      {"a WILL that crosses our DONT is a new offer, refused once",
       {{"will+", bytes({IAC, DO, option}), "Yes", "No"},
        {"disable", bytes({IAC, DONT, option}), "WantNo", "No"},
        {"will-", bytes({IAC, DONT, option}), "No", "No"},
        {"will-", {}, "No", "No"}}},
      {"a standing offer is taken at once",
       {{"will-", bytes({IAC, DONT, option}), "No", "No"},
        {"enable", bytes({IAC, DO, option}), "Yes", "No"},
        {"will+", {}, "Yes", "No"}}},
      {"switched on again before the server answered our DONT",
       {{"will+", bytes({IAC, DO, option}), "Yes", "No"},
        {"disable", bytes({IAC, DONT, option}), "WantNo", "No"},
        {"enable", bytes({IAC, DO, option}), "Yes", "No"}}},
      {"our side: agreed once, stopped once",
       {{"do+", bytes({IAC, WILL, option}), "No", "Yes"},
        {"do+", {}, "No", "Yes"},
        {"dont", bytes({IAC, WONT, option}), "No", "No"},
        {"dont", {}, "No", "No"}}},
      {"our side refused, then the server's offer refused silently",
       {{"do-", bytes({IAC, WONT, option}), "No", "No"}, {"will-", {}, "No", "No"}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A fresh table for each row, so rows never share state, while the steps of one row run on the
    // same table.
    TelnetOptions options;
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      const Step& step = row.steps[i];
      SCOPED_TRACE(std::to_string(i) + " " + step.action);
      Bytes out;
      const std::string_view action = step.action;
      if (action == "will+" || action == "will-") {
        options.receive_will(option, action == "will+" ? Consent::Agree : Consent::Refuse, out);
      } else if (action == "wont") {
        options.receive_wont(option, out);
      } else if (action == "do+" || action == "do-") {
        options.receive_do(option, action == "do+" ? Consent::Agree : Consent::Refuse, out);
      } else if (action == "dont") {
        options.receive_dont(option, out);
      } else if (action == "enable") {
        options.enable_remote(option, out);
      } else {
        options.disable_remote(option, out);
      }
      EXPECT_EQ(hex(out), hex(step.sent));
      EXPECT_EQ(describe_side(options.entry(option).him), step.him);
      EXPECT_EQ(describe_side(options.entry(option).us), step.us);
      // Being enabled must mean Yes exactly, so WantYes and WantNo both count as off.
      EXPECT_EQ(options.remote_enabled(option), std::string_view(step.him) == "Yes");
      EXPECT_EQ(options.local_enabled(option), std::string_view(step.us) == "Yes");
    }
  }
  // Each option has its own entry.
  TelnetOptions options;
  Bytes out;
  // Agreeing to option 1 leaves option 2 untouched.
  options.receive_will(1, Consent::Agree, out);
  EXPECT_TRUE(options.remote_enabled(1));
  EXPECT_FALSE(options.remote_enabled(2));
}

// What a change to the server's side reports, for the session's status events.
TEST(TelnetOptions, RemoteChanges) {
  TelnetOptions options;
  Bytes out;
  // Asking only sends DO; the change is reported when the server's WILL answers it.
  EXPECT_EQ(options.enable_remote(7, out), RemoteChange::None);
  EXPECT_EQ(options.receive_will(7, Consent::Agree, out), RemoteChange::Enabled);
  // Switching off reports Disabled at once, so the WONT that acknowledges it reports nothing.
  EXPECT_EQ(options.disable_remote(7, out), RemoteChange::Disabled);
  EXPECT_EQ(options.receive_wont(7, out), RemoteChange::None);
  EXPECT_EQ(options.receive_will(8, Consent::Agree, out), RemoteChange::Enabled);
  EXPECT_EQ(options.receive_wont(8, out), RemoteChange::Disabled);
  // A refused offer changes nothing yet is remembered, so enable_remote can take it without
  // waiting and reports Enabled.
  EXPECT_EQ(options.receive_will(9, Consent::Refuse, out), RemoteChange::None);
  EXPECT_TRUE(options.offered(9));
  EXPECT_EQ(options.enable_remote(9, out), RemoteChange::Enabled);
}

} // namespace
} // namespace quorath

// The release description, version precedence, the checker's settings and the two commands'
// handling of `Pending`, without a server (the whole road runs in update_road_test.py).
#include <gtest/gtest.h>

#include <fstream>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include "app/config/semantic_version.hpp"
#include "app/dispatch/dispatch.hpp"
#include "app/updates/pending.hpp"
#include "app/updates/release_description.hpp"
#include "app/updates/update_checker.hpp"
#include "tests/app/bridge_support/fake_bridge.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorath {
namespace {

using testing::FakeBridge;

SemanticVersion version(std::string_view text) {
  auto parsed = parse_semantic_version(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(SemanticVersion{});
}

// Each row is checked in both directions, so a comparison that always answered the same ordering
// fails one of the two. Numeric parts compare as numbers: 9 < 12 here, although the text "12"
// would sort before "9". Among pre-release identifiers, a shorter list that matches so far ranks
// first ("alpha" < "alpha.1"), a numeric identifier ranks below an alphanumeric one ("1" <
// "beta"), and numeric ones compare by value (2 < 11).
TEST(SemanticVersionPrecedence, NumbersCompareAsNumbersAndPreReleasesComeFirst) {
  struct Row {
    const char* older;
    const char* newer;
  };
  for (const Row& row : std::initializer_list<Row>{
           {"0.1.9", "0.1.12"},
           {"0.1.12", "0.2.0"},
           {"0.9.99", "1.0.0"},
           {"1.0.0-rc.1", "1.0.0"},
           {"1.0.0-alpha", "1.0.0-alpha.1"},
           {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
           {"1.0.0-beta.2", "1.0.0-beta.11"},
           {"1.0.0-beta.11", "1.0.0-rc.1"},
       }) {
    EXPECT_EQ(compare_precedence(version(row.older), version(row.newer)), std::strong_ordering::less)
        << row.older << " < " << row.newer;
    EXPECT_EQ(compare_precedence(version(row.newer), version(row.older)), std::strong_ordering::greater);
  }
  // Build metadata after '+' takes no part in precedence, so these two compare equal.
  EXPECT_EQ(compare_precedence(version("0.1.12+build.7"), version("0.1.12")), std::strong_ordering::equal);
}

// The description lists builds for several platforms. Only the linux-x86_64 entry becomes
// `download`; the other platform's url and signature appear nowhere in the result.
TEST(ReleaseDescription, ReadsTheLinuxBuildAndOptionalMembers) {
  auto release =
      read_release_description(R"({"version":"0.1.13","notes":"Faster maps","pub_date":"2026-12-01",
      "platforms":{"darwin-x86_64":{"url":"https://x/mac","signature":"m"},
                   "linux-x86_64":{"url":"https://x/linux.tar.gz","signature":"c2ln"}}})");
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release->version_text, "0.1.13");
  EXPECT_EQ(release->notes, "Faster maps");
  EXPECT_EQ(release->pub_date, "2026-12-01");
  ASSERT_TRUE(release->download);
  EXPECT_EQ(release->download->url, "https://x/linux.tar.gz");
  EXPECT_EQ(release->download->signature, "c2ln");

  // A null `notes`, a missing `pub_date` and an empty `platforms` object each give nullopt. An
  // empty `platforms` object is accepted, while a missing one is refused in the next test.
  auto bare = read_release_description(R"({"version":"1.0.0","notes":null,"platforms":{}})");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(bare->notes, std::nullopt);
  EXPECT_EQ(bare->pub_date, std::nullopt);
  EXPECT_EQ(bare->download, std::nullopt);
}

// Each text breaks a different rule: not JSON, not an object, version missing, not a string or
// short of three parts, platforms missing or not an object, an optional member of the wrong type,
// and a linux entry that is not an object or lacks url or signature. Every one collapses into the
// single invalid_release_text.
TEST(ReleaseDescription, AnythingMalformedIsTheInvalidReleaseText) {
  for (const char* text : {
           "",
           "not json",
           "[]",
           R"({"platforms":{}})",
           R"({"version":13,"platforms":{}})",
           R"({"version":"0.1","platforms":{}})",
           R"({"version":"0.1.13"})",
           R"({"version":"0.1.13","platforms":[]})",
           R"({"version":"0.1.13","notes":5,"platforms":{}})",
           R"({"version":"0.1.13","pub_date":false,"platforms":{}})",
           R"({"version":"0.1.13","platforms":{"linux-x86_64":"https://x"}})",
           R"({"version":"0.1.13","platforms":{"linux-x86_64":{"url":"https://x"}}})",
           R"({"version":"0.1.13","platforms":{"linux-x86_64":{"signature":"s"}}})",
       }) {
    auto release = read_release_description(text);
    ASSERT_FALSE(release) << text;
    EXPECT_EQ(release.error(), invalid_release_text) << text;
  }
}

// Creation is refused for an empty endpoint list, a plain http endpoint, or a list where even one
// endpoint is not https. The third row shows that one ftp address spoils an otherwise https list.
TEST(UpdateChecker, NeedsAnEndpointAndOnlyHttpsOnes) {
  struct Row {
    std::vector<std::string> endpoints;
    std::string_view expected;
  };
  for (const Row& row : std::initializer_list<Row>{
           {{}, no_endpoints_text},
           {{"http://127.0.0.1:8443/client/latest-linux.json"}, insecure_endpoint_text},
           {{"https://127.0.0.1/a.json", "ftp://127.0.0.1/b.json"}, insecure_endpoint_text},
       }) {
    UpdateFacility facility;
    facility.settings.endpoints = row.endpoints;
    auto checker = UpdateChecker::create(facility, "0.1.12");
    ASSERT_FALSE(checker);
    EXPECT_EQ(checker.error(), row.expected);
  }
}

// A placeholder endpoint is reported with its own error, updates_not_set_up_text, and not as an
// insecure one, even though it is https.
TEST(UpdateChecker, ABuildWithThePlaceholderEndpointAsksNobody) {
  UpdateFacility facility;
  facility.settings.endpoints = {"https://updates.quorath.invalid/client/latest-linux.json"};
  auto checker = UpdateChecker::create(facility, "0.1.12");
  ASSERT_FALSE(checker);
  EXPECT_EQ(checker.error(), updates_not_set_up_text);
}

// The host decides, not the path. Matching ignores case, allows a trailing dot and a port, and
// counts the bare host "invalid". A path segment named invalid, a leading "invalid." label, or a
// host that only ends in the letters "invalid" without a dot before them do not count.
TEST(UpdateChecker, PlaceholderEndpointsAreThoseOnTheInvalidDomain) {
  struct Row {
    const char* url;
    bool placeholder;
  };
  for (const Row& row : std::initializer_list<Row>{
           {"https://updates.quorath.invalid/client/latest-linux.json", true},
           {"https://UPDATES.Quorath.INVALID./client/latest-linux.json", true},
           {"https://x.invalid:8443/a.json", true},
           {"https://invalid/a.json", true},
           {"https://127.0.0.1:8443/client/latest-linux.json", false},
           {"https://updates.example/invalid/latest-linux.json", false},
           {"https://invalid.example/a.json", false},
           {"https://notinvalid/a.json", false},
       }) {
    EXPECT_EQ(is_placeholder_endpoint(row.url), row.placeholder) << row.url;
  }
}

// `unpacked_size` is read into `unpacked_bytes` and stays empty when absent. A negative number, a
// string or a fraction makes the whole description fail.
TEST(ReleaseDescription, TheUnpackedSizeIsOptionalAndAWholeNumber) {
  const std::string start =
      R"({"version":"0.1.13","platforms":{"linux-x86_64":{"url":"https://a/b","signature":"s")";
  auto told = read_release_description(start + R"(,"unpacked_size":9123456}}})");
  ASSERT_TRUE(told) << told.error();
  EXPECT_EQ(told->download->unpacked_bytes, 9123456u);
  auto untold = read_release_description(start + "}}}");
  ASSERT_TRUE(untold) << untold.error();
  EXPECT_FALSE(untold->download->unpacked_bytes);
  for (const char* bad : {R"(,"unpacked_size":-1)", R"(,"unpacked_size":"9")", R"(,"unpacked_size":1.5)"})
    EXPECT_FALSE(read_release_description(start + bad + "}}}")) << bad;
}

// A loopback port with nothing listening on it.
std::uint16_t closed_port() {
  // Binding with port zero, from the value-initialised address, lets the kernel pick a free
  // loopback port, and getsockname reads back which one it chose. The socket is closed without
  // ever listening, so connections to that port are refused. The port is returned in host byte
  // order.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// The fixture registers a Pending and an UpdateFacility in the fake bridge's state. The only
// endpoint is https on a closed loopback port, so a check gets a network error and never reaches a
// server.
class UpdateCommands : public ::testing::Test {
 protected:
  // m_root is declared before m_bundle, so it is built first; the initializer of m_bundle relies
  // on that when it calls m_root.path().
  UpdateCommands() : m_root("quorath-update-commands"), m_bundle(m_root.path() / "Quorath") {
    // An installed bundle as the release archive makes it: the program and its manifest.
    std::filesystem::create_directory(m_bundle);
    std::ofstream(m_bundle / "quorath-client") << "program";
    std::ofstream(m_bundle / "quorath-client.manifest") << "quorath-client\n";
    bridge.state->manage(pending);
    UpdateFacility facility;
    facility.settings.endpoints = {"https://127.0.0.1:" + std::to_string(closed_port()) +
                                   "/client/latest-linux.json"};
    // running_program points into m_bundle, so the install commands treat m_bundle as the folder
    // the update would replace and m_root as the place they measure for free space.
    facility.running_program = m_bundle / "quorath-client";
    bridge.state->manage(facility);
  }

  // Dispatches one command and waits for its answer. It then swaps in a fresh recorder and page,
  // so the next call's wait sees only its own answer. A missing answer is returned as none after
  // the failed expectation.
  CommandAnswer call(const char* name) {
    EXPECT_TRUE(dispatch_command(bridge.call(name)));
    auto answer = bridge.recorder->wait_for_answer();
    EXPECT_TRUE(answer);
    bridge.recorder = std::make_shared<testing::Recorder>();
    bridge.page = std::make_shared<testing::FakePage>(bridge.shell, bridge.recorder);
    return answer.value_or(CommandAnswer::none());
  }

  // The offer carries only a version and a download address; unpacked_bytes is left unset unless a
  // test sets it.
  static UpdateOffer offer_at(std::string url) {
    UpdateOffer offer;
    offer.version = "0.1.13";
    offer.download_url = std::move(url);
    return offer;
  }

  test_support::TempFolder m_root;
  std::filesystem::path m_bundle;
  FakeBridge bridge;
  Pending pending;
};

TEST_F(UpdateCommands, InstallWithNothingPendingAnswersNoUpdate) {
  EXPECT_EQ(call("install_update"), CommandAnswer::error("no update to install"));
}

// The check fails at the network because the endpoint's port is closed. The offer placed
// beforehand is still there to take afterwards.
TEST_F(UpdateCommands, AFailedCheckKeepsTheEarlierOffer) {
  pending.replace(offer_at("https://127.0.0.1:1/update.tar.gz"));
  CommandAnswer answer = call("check_update");
  ASSERT_EQ(answer.kind, CommandAnswer::Kind::Error);
  EXPECT_TRUE(answer.text.starts_with("network error: ")) << answer.text;
  auto kept = pending.take();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->download_url, "https://127.0.0.1:1/update.tar.gz");
}

// The install takes the offer out of Pending even though its download then fails, so a second
// install finds nothing.
TEST_F(UpdateCommands, AFailedInstallLeavesNothingPending) {
  pending.replace(offer_at("https://127.0.0.1:" + std::to_string(closed_port()) + "/update.tar.gz"));
  CommandAnswer answer = call("install_update");
  ASSERT_EQ(answer.kind, CommandAnswer::Kind::Error);
  EXPECT_TRUE(answer.text.starts_with("network error: ")) << answer.text;
  EXPECT_EQ(call("install_update"), CommandAnswer::error("no update to install"));
}

TEST_F(UpdateCommands, AFolderTheUpdateCannotReplaceIsToldBeforeTheDownload) {
  // The download address would answer a network error: the refusal comes first.
  const std::string url = "https://127.0.0.1:" + std::to_string(closed_port()) + "/update.tar.gz";
  // One extra file means the bundle no longer holds the client alone. The refusal names the folder
  // and the extra file.
  std::ofstream(m_bundle / "holiday.jpg") << "the user's own";
  pending.replace(offer_at(url));
  CommandAnswer answer = call("install_update");
  EXPECT_EQ(answer,
            CommandAnswer::error("The update replaces only a folder that holds the client alone, and " +
                                 m_bundle.string() + " is not one: it also holds holiday.jpg"));

  // With the folder back to the client alone, a declared unpacked size of 2^60 bytes exceeds the
  // free space. The message names m_root, the folder holding the bundle, and not the bundle
  // itself.
  std::filesystem::remove(m_bundle / "holiday.jpg");
  UpdateOffer too_big = offer_at(url);
  too_big.unpacked_bytes = std::uint64_t{1} << 60;
  pending.replace(too_big);
  answer = call("install_update");
  EXPECT_TRUE(answer.text.starts_with("Not enough free space for the update in " + m_root.path().string()))
      << answer.text;
}

// The plain http address is refused before any connection, and the error quotes it in full.
TEST_F(UpdateCommands, ADownloadAddressThatIsNotHttpsIsNeverFetched) {
  pending.replace(offer_at("http://127.0.0.1:1/update.tar.gz"));
  CommandAnswer answer = call("install_update");
  EXPECT_EQ(answer, CommandAnswer::error("refusing to download from an address that is not https: "
                                         "http://127.0.0.1:1/update.tar.gz"));
}

} // namespace
} // namespace quorath

// Signatures made at test time by the minisign tool itself, checked by our verifier.
#include <gtest/gtest.h>

#include <sodium.h>

#include <cstdlib>
#include <fstream>

#include "platform/updater/minisign.hpp"
#include "tests/support/file_text.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;

// libsodium's encoded length counts a terminating NUL, which the resize drops. The verifier is
// given the whole key or signature file text in base64.
std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

class Minisign : public ::testing::Test {
 protected:
  // Keys and signatures are made once for the suite with the minisign command: two passwordless
  // key pairs, a prehashed signature with a trusted comment, a legacy signature (-l), and one
  // signature by the second key.
  static void SetUpTestSuite() {
    ASSERT_GE(sodium_init(), 0);
    folder = new test_support::TempFolder("quorath-minisign");
    const fs::path& root = folder->path();
    std::ofstream(root / "update.tar.gz", std::ios::binary) << "the bytes of an update archive";
    const std::string in = "cd '" + root.string() + "' && ";
    for (const char* command : {
             "minisign -G -W -f -p a.pub -s a.key >/dev/null",
             "minisign -G -W -f -p b.pub -s b.key >/dev/null",
             "minisign -S -s a.key -m update.tar.gz -x prehashed.sig -t 'quorath-client 0.1.13' >/dev/null",
             "minisign -S -l -s a.key -m update.tar.gz -x legacy.sig >/dev/null",
             "minisign -S -s b.key -m update.tar.gz -x other.sig >/dev/null",
         }) {
      // ASSERT here only returns from the setup function.
      ASSERT_EQ(std::system((in + command).c_str()), 0) << command << " (minisign comes with tools/setup.sh)";
    }
  }
  static void TearDownTestSuite() { delete folder; }

  // Reads the whole file as text, which for the .pub and .sig files is what base64() then wraps.
  static std::string file(const char* name) { return test_support::file_text(folder->path() / name); }
  static std::vector<std::uint8_t> archive() {
    const std::string bytes = file("update.tar.gz");
    return {bytes.begin(), bytes.end()};
  }

  static test_support::TempFolder* folder;
};

test_support::TempFolder* Minisign::folder = nullptr;

TEST_F(Minisign, PublicKeyFileReadsItsKeyId) {
  auto key = read_minisign_public_key(base64(file("a.pub")));
  ASSERT_TRUE(key) << key.error();
  auto signature = read_minisign_signature(base64(file("prehashed.sig")));
  ASSERT_TRUE(signature) << signature.error();
  // The key id is stored in both files, so a key and a signature from the same pair must agree on
  // it.
  EXPECT_EQ(key->key_id, signature->key_id);
  EXPECT_EQ(signature->trusted_comment, "quorath-client 0.1.13");
}

TEST_F(Minisign, VerifiesOnlyAPrehashedSignatureOfTheSameBytesByTheConfiguredKey) {
  std::vector<std::uint8_t> tampered = archive();
  // Flips only the lowest bit of the last byte.
  tampered.back() ^= 1;
  std::string edited_comment = file("prehashed.sig");
  // "0.1.13" and "9.9.99" are both six characters, so the file keeps its layout and only the
  // signed trusted comment changes.
  edited_comment.replace(edited_comment.find("0.1.13"), 6, "9.9.99");
  struct Row {
    const char* name;
    std::vector<std::uint8_t> data;
    std::string signature;
    std::string key;
    std::string expected; // empty: verified
  };
  // Tampering with the data or the comment gives the mismatch text, and a foreign key id gives the
  // other-key text. The non-prehashed legacy algorithm is refused even though the right key signed
  // it.
  const std::vector<Row> rows{
      {"signed by the key", archive(), file("prehashed.sig"), file("a.pub"), ""},
      {"one byte changed", tampered, file("prehashed.sig"), file("a.pub"),
       std::string(signature_mismatch_text)},
      {"trusted comment edited", archive(), edited_comment, file("a.pub"),
       std::string(signature_mismatch_text)},
      {"signed by another key", archive(), file("other.sig"), file("a.pub"), std::string(other_key_text)},
      {"legacy signature", archive(), file("legacy.sig"), file("a.pub"),
       std::string(unexpected_algorithm_text)},
      {"not a signature", archive(), "untrusted comment: x\nAAAA\n", file("a.pub"),
       "The signature is not a valid minisign signature"},
      {"not a key", archive(), file("prehashed.sig"), "untrusted comment: x\nAAAA\n",
       "The public key is not a valid minisign public key"},
  };
  for (const Row& row : rows) {
    auto verified = verify_minisign(row.data, base64(row.signature), base64(row.key));
    if (row.expected.empty()) {
      EXPECT_TRUE(verified) << row.name << ": " << verified.error();
    } else {
      ASSERT_FALSE(verified) << row.name;
      EXPECT_EQ(verified.error(), row.expected) << row.name;
    }
  }
}

TEST_F(Minisign, TextThatIsNotBase64IsRefused) {
  // Text that fails base64 decoding gets the same message as a decoded but malformed signature.
  auto verified = verify_minisign(archive(), "not base64 at all!", base64(file("a.pub")));
  ASSERT_FALSE(verified);
  EXPECT_EQ(verified.error(), "The signature is not a valid minisign signature");
}

} // namespace
} // namespace quorath

/*
 * Verifies a minisign signature over a buffer with libsodium. The key and the signature each
 * arrive as base64 of a whole minisign file; each file is decoded and split into lines, and its
 * base64 lines are decoded into fixed-size fields. verify_minisign then requires the prehashed
 * algorithm and matching key ids, and checks the Ed25519 signature over the BLAKE2b hash of the
 * data. It then checks the global signature over the signature and trusted comment, and any
 * failure returns an error text.
 */
#include "platform/updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quorath {
namespace {

constexpr std::string_view trusted_prefix = "trusted comment: ";

bool sodium_ready() {
  // The static runs sodium_init once, safely across threads, and caches whether it succeeded.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  text = trim(text);
  // An upper bound for the decoded size: 8 characters give at most 6 bytes, plus slack for an
  // unpadded tail.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // No characters are ignored, and end must reach the text's end, so trailing junk within the text
  // fails instead of being dropped.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

// The lines of a decoded file, without their line breaks (CR LF or LF).
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // "a\r\nb\n" yields "a" and "b"; a final line break adds no empty line, but an empty line
  // between two others is kept.
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The input is the whole file in base64, so the file's bytes are decoded before its lines are
// read.
std::optional<std::string> decode_file_text(std::string_view base64_file) {
  auto bytes = decode_base64(base64_file);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, const std::vector<std::uint8_t>& bytes, std::size_t from) {
  // Copies N bytes starting at from; the size checks in the callers are what keep this inside
  // bytes.
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), N, out.begin());
}

} // namespace

std::expected<MinisignPublicKey, std::string> read_minisign_public_key(std::string_view base64_file) {
  const std::string malformed = "The public key is not a valid minisign public key";
  auto text = decode_file_text(base64_file);
  if (!text) return std::unexpected(malformed);
  auto lines = lines_of(*text);
  if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:")) return std::unexpected(malformed);
  auto key = decode_base64(lines[1]);
  // A decoded key line is 42 bytes: two naming the algorithm, the key id from offset 2 and the key
  // from offset 10.
  if (!key || key->size() != 42) return std::unexpected(malformed);
  if ((*key)[0] != 'E' || (*key)[1] != 'd') return std::unexpected(std::string(unexpected_algorithm_text));
  MinisignPublicKey result;
  copy_into(result.key_id, *key, 2);
  copy_into(result.key, *key, 10);
  return result;
}

std::expected<MinisignSignature, std::string> read_minisign_signature(std::string_view base64_file) {
  const std::string malformed = "The signature is not a valid minisign signature";
  auto text = decode_file_text(base64_file);
  if (!text) return std::unexpected(malformed);
  auto lines = lines_of(*text);
  // A signature file holds, in order, an untrusted comment, the signature, the trusted comment and
  // the global signature.
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") ||
      !lines[2].starts_with(trusted_prefix))
    return std::unexpected(malformed);
  auto signature = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  // The signature line decodes to 74 bytes, with the algorithm at 0, the key id at 2 and the
  // signature at 10; the global signature decodes to 64 bytes.
  if (!signature || signature->size() != 74 || !global || global->size() != 64)
    return std::unexpected(malformed);
  MinisignSignature result;
  copy_into(result.algorithm, *signature, 0);
  copy_into(result.key_id, *signature, 2);
  copy_into(result.signature, *signature, 10);
  // The comment is kept without its prefix, because the global signature covers exactly this text.
  result.trusted_comment = lines[2].substr(trusted_prefix.size());
  copy_into(result.global_signature, *global, 0);
  return result;
}

std::expected<void, std::string> verify_minisign(std::span<const std::uint8_t> data,
                                                 std::string_view signature_file,
                                                 std::string_view public_key_file) {
  if (!sodium_ready()) return std::unexpected(std::string("the signature library could not start"));
  auto key = read_minisign_public_key(public_key_file);
  if (!key) return std::unexpected(key.error());
  auto signature = read_minisign_signature(signature_file);
  if (!signature) return std::unexpected(signature.error());
  // "ED" is the prehashed mode; "Ed" signs the whole file and is not accepted here.
  if (signature->algorithm != std::array<std::uint8_t, 2>{'E', 'D'})
    return std::unexpected(std::string(unexpected_algorithm_text));
  // A signature made with another key is reported as such, not as a plain mismatch.
  if (signature->key_id != key->key_id) return std::unexpected(std::string(other_key_text));

  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  // BLAKE2b with a 64-byte output and no key; in the prehashed mode this hash is what was signed.
  crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
  if (crypto_sign_verify_detached(signature->signature.data(), hash.data(), hash.size(), key->key.data()) !=
      0)
    return std::unexpected(std::string(signature_mismatch_text));

  // The global message is the signature bytes followed by the trusted comment, so any change to
  // the comment fails this check.
  std::vector<std::uint8_t> global_message(signature->signature.begin(), signature->signature.end());
  global_message.insert(global_message.end(), signature->trusted_comment.begin(),
                        signature->trusted_comment.end());
  if (crypto_sign_verify_detached(signature->global_signature.data(), global_message.data(),
                                  global_message.size(), key->key.data()) != 0)
    return std::unexpected(std::string(signature_mismatch_text));
  return {};
}

} // namespace quorath

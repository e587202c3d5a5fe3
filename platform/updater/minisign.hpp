#pragma once
// Signatures of the minisign tool, in its prehashed mode: Ed25519 over the BLAKE2b-512 hash of
// the file, with a trusted comment that a second (global) signature covers. Keys and signatures
// arrive as the base64 text of the tool's public-key file and signature file. Legacy signatures
// (Ed25519 over the file itself) are refused.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace quorath {

inline constexpr std::string_view signature_mismatch_text = "The signature verification failed";
inline constexpr std::string_view other_key_text =
    "The signature was created with a different key than the one provided";
inline constexpr std::string_view unexpected_algorithm_text = "Unexpected signature algorithm";

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  std::array<std::uint8_t, 2> algorithm{};
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment; // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// From the base64 text of a public-key file ("untrusted comment: ..." and the key line).
[[nodiscard]] std::expected<MinisignPublicKey, std::string> read_minisign_public_key(
    std::string_view base64_file);
// From the base64 text of a signature file (four lines).
[[nodiscard]] std::expected<MinisignSignature, std::string> read_minisign_signature(
    std::string_view base64_file);

// Success when `signature_file` (base64) is a prehashed signature of `data` by `public_key_file`
// (base64), its trusted comment included; else one of the texts above, or what is malformed.
[[nodiscard]] std::expected<void, std::string> verify_minisign(std::span<const std::uint8_t> data,
                                                               std::string_view signature_file,
                                                               std::string_view public_key_file);

} // namespace quorath

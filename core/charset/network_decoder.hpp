#pragma once
// The received-text decoder of a session. Its mode also chooses how typed lines are encoded.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/charset/utf8_decoder.hpp"

namespace quorath {

// The encoding in use for received text; Undecided is "auto" before its choice.
enum class DecoderMode : std::uint8_t { Windows1252, Utf8, Undecided };

// The stateful decoder of one chosen encoding. windows-1252 needs no state; UTF-8 keeps an
// unfinished sequence from one chunk to the next.
class TextDecoder {
 public:
  enum class Encoding : std::uint8_t { Windows1252, Utf8 };

  explicit TextDecoder(Encoding encoding) : m_encoding(encoding) {}

  Encoding encoding() const { return m_encoding; }

  // Decodes one more chunk of an endless stream, appending the text to `out`.
  void decode(std::span<const std::uint8_t> bytes, std::string& out);

  bool operator==(const TextDecoder&) const = default;

 private:
  Encoding m_encoding;
  Utf8StreamDecoder m_utf8;
};

struct NetworkDecoder {
  // Bytes held back while "auto" has not chosen: an incomplete first non-ASCII sequence.
  std::vector<std::uint8_t> detect_buffer;
  std::optional<TextDecoder> text_decoder;
  DecoderMode decoder_mode = DecoderMode::Undecided;

  bool operator==(const NetworkDecoder&) const = default;
};

// A fresh decoder that starts in the given mode (Undecided for "auto").
NetworkDecoder make_network_decoder(DecoderMode mode);

// Decodes the bytes of one data run and gives its text (possibly empty).
std::string decode_incoming(NetworkDecoder& decoder, std::span<const std::uint8_t> bytes);

// As decode_incoming, appending the text to `out`.
void decode_incoming(NetworkDecoder& decoder, std::span<const std::uint8_t> bytes, std::string& out);

// Appends the UTF-8 form of windows-1252 bytes to `out`.
void decode_windows1252(std::span<const std::uint8_t> bytes, std::string& out);

} // namespace quorath

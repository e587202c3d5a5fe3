#include "core/charset/network_decoder.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/windows1252.hpp"
#include "base/utf8.hpp"

namespace quorath {

namespace {

// The UTF-8 form of every byte from 0x80 up, built once.
struct HighHalfTable {
  std::array<std::array<char, 3>, 128> bytes{};
  std::array<std::uint8_t, 128> lengths{};

  HighHalfTable() {
    for (std::size_t i = 0; i < 128; ++i) {
      std::string utf8;
      append_utf8(utf8, windows1252_decode(static_cast<std::uint8_t>(0x80 + i)));
      std::copy(utf8.begin(), utf8.end(), bytes[i].begin());
      lengths[i] = static_cast<std::uint8_t>(utf8.size());
    }
  }
};

const HighHalfTable& high_half_table() {
  static const HighHalfTable table;
  return table;
}

// The length of the UTF-8 sequence that a lead byte begins, or 0 when the byte cannot begin one.
std::size_t sequence_length(std::uint8_t lead) {
  const std::uint8_t continuations = classify_utf8_lead(lead).continuations;
  return continuations == 0 ? 0 : continuations + 1u;
}

bool is_continuation(std::uint8_t byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

// Whether a complete sequence of the length its lead byte announces is well-formed UTF-8
// (no overlong form, no surrogate, nothing above U+10FFFF).
bool is_well_formed_sequence(std::span<const std::uint8_t> sequence) {
  const std::string_view text(reinterpret_cast<const char*>(sequence.data()), sequence.size());
  const Utf8Char ch = read_utf8_char(text, 0);
  return ch.length == sequence.size() && ch.cp != replacement_character;
}

enum class Detection : std::uint8_t { NeedMore, Windows1252, Utf8 };

// Classifies the first non-ASCII sequence, which starts at the front of `bytes`.
Detection classify_first_sequence(std::span<const std::uint8_t> bytes) {
  const std::size_t length = sequence_length(bytes[0]);
  if (length == 0) return Detection::Windows1252;
  const std::size_t present = std::min(length, bytes.size());
  for (std::size_t i = 1; i < present; ++i) {
    if (!is_continuation(bytes[i])) return Detection::Windows1252;
  }
  if (present < length) return Detection::NeedMore;
  return is_well_formed_sequence(bytes.first(length)) ? Detection::Utf8 : Detection::Windows1252;
}

} // namespace

void decode_windows1252(std::span<const std::uint8_t> bytes, std::string& out) {
  const HighHalfTable& table = high_half_table();
  // Every byte becomes at most three bytes of UTF-8. Room is taken a block at a time, so that
  // the text does not grow to three times its size.
  constexpr std::size_t block = 4096;
  out.reserve(out.size() + bytes.size() + bytes.size() / 4 + 3 * block);
  for (std::size_t first = 0; first < bytes.size(); first += block) {
    const std::span<const std::uint8_t> part = bytes.subspan(first, std::min(block, bytes.size() - first));
    const std::size_t start = out.size();
    out.resize_and_overwrite(start + 3 * part.size(), [&](char* data, std::size_t) {
      char* at = data + start;
      std::size_t pos = 0;
      while (pos < part.size()) {
        const std::size_t end = ascii_run_end(part, pos);
        std::memcpy(at, part.data() + pos, end - pos);
        at += end - pos;
        pos = end;
        for (; pos < part.size() && part[pos] >= 0x80; ++pos) {
          const std::size_t index = part[pos] - 0x80u;
          std::memcpy(at, table.bytes[index].data(), table.bytes[index].size());
          at += table.lengths[index];
        }
      }
      return static_cast<std::size_t>(at - data);
    });
  }
}

void TextDecoder::decode(std::span<const std::uint8_t> bytes, std::string& out) {
  if (m_encoding == Encoding::Windows1252) {
    decode_windows1252(bytes, out);
  } else {
    m_utf8.decode(bytes, out);
  }
}

NetworkDecoder make_network_decoder(DecoderMode mode) {
  NetworkDecoder decoder;
  decoder.decoder_mode = mode;
  if (mode == DecoderMode::Windows1252) decoder.text_decoder.emplace(TextDecoder::Encoding::Windows1252);
  if (mode == DecoderMode::Utf8) decoder.text_decoder.emplace(TextDecoder::Encoding::Utf8);
  return decoder;
}

void decode_incoming(NetworkDecoder& decoder, std::span<const std::uint8_t> bytes, std::string& out) {
  if (decoder.decoder_mode != DecoderMode::Undecided) {
    // A decoder whose fields were set by hand may lack its text decoder; it gets the one its mode names.
    if (!decoder.text_decoder) decoder.text_decoder = make_network_decoder(decoder.decoder_mode).text_decoder;
    decoder.text_decoder->decode(bytes, out);
    return;
  }
  // Held bytes are rare (a sequence cut by a chunk end); without them the input is read in place.
  std::vector<std::uint8_t> buffer;
  std::span<const std::uint8_t> all = bytes;
  if (!decoder.detect_buffer.empty()) {
    buffer = std::move(decoder.detect_buffer);
    decoder.detect_buffer.clear();
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    all = buffer;
  }
  const auto first_high = std::find_if(all.begin(), all.end(), [](std::uint8_t b) { return b >= 0x80; });
  const auto ascii_length = static_cast<std::size_t>(first_high - all.begin());
  out.append(reinterpret_cast<const char*>(all.data()), ascii_length);
  if (first_high == all.end()) return;

  const std::span<const std::uint8_t> rest = all.subspan(ascii_length);
  const Detection detection = classify_first_sequence(rest);
  if (detection == Detection::NeedMore) {
    decoder.detect_buffer.assign(rest.begin(), rest.end());
    return;
  }
  const bool utf8 = detection == Detection::Utf8;
  decoder.text_decoder.emplace(utf8 ? TextDecoder::Encoding::Utf8 : TextDecoder::Encoding::Windows1252);
  decoder.decoder_mode = utf8 ? DecoderMode::Utf8 : DecoderMode::Windows1252;
  decoder.text_decoder->decode(rest, out);
}

std::string decode_incoming(NetworkDecoder& decoder, std::span<const std::uint8_t> bytes) {
  std::string text;
  decode_incoming(decoder, bytes, text);
  return text;
}

} // namespace quorath

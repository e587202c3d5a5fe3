/*
 * Produces and reads Brotli streams for the embedded files. brotli_compress hands the bytes to the
 * library encoder, while brotli_store writes a valid stream by hand out of uncompressed
 * meta-blocks, packing the header fields through BitWriter least significant bit first.
 * brotli_decompress gives the library's streaming decoder the whole input at once and grows its
 * output buffer until the stream ends. Both producers declare the same 22-bit window.
 */
#include "app/assets/brotli_codec.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <memory>

namespace quorath {
namespace {

// Used both by the encoder and in the hand-written stream header, so both kinds of stream announce
// the same window.
constexpr int kWindowBits = 22;
// The longest run one meta-block can hold (MLEN is at most 2^24).
constexpr std::size_t kMaxMetaBlock = std::size_t{1} << 24;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using DecoderPtr = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

// Writes values least significant bit first, as the Brotli format packs its header fields.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

  // Each bit goes to position m_used of the last byte, and a fresh zero byte is appended whenever
  // the previous one is full; put(5, 3) on an empty writer gives the single byte 0b101.
  void put(std::uint32_t value, unsigned bits) {
    for (unsigned i = 0; i < bits; ++i) {
      if (m_used == 0) m_out.push_back(0);
      if ((value >> i) & 1u) m_out.back() = static_cast<std::uint8_t>(m_out.back() | (1u << m_used));
      m_used = (m_used + 1) % 8;
    }
  }
  // Pads the current byte with zero bits.
  void align() { m_used = 0; }

 private:
  std::vector<std::uint8_t>& m_out;
  // Zero means the next bit starts a new byte; the raw bytes appended after align rely on this, so
  // the next put pushes a new byte instead of writing into payload.
  unsigned m_used = 0;
};

void put_window_bits(BitWriter& bits) {
  // WBITS 18 to 24 are a 1 followed by three bits holding WBITS - 17.
  bits.put(1, 1);
  bits.put(kWindowBits - 17, 3);
}

} // namespace

std::expected<std::vector<std::uint8_t>, std::string> brotli_compress(std::span<const std::uint8_t> bytes) {
  // The buffer is sized to the encoder's worst-case bound, and a bound of zero is taken as input
  // too large.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  if (out.empty()) return std::unexpected(std::string("input too large for one Brotli stream"));
  std::size_t size = out.size();
  // size goes in as the buffer's capacity and comes back as the count of bytes written, which the
  // resize then keeps.
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, kWindowBits, BROTLI_MODE_GENERIC, bytes.size(), bytes.data(),
                             &size, out.data()))
    return std::unexpected(std::string("Brotli encoder failed"));
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> brotli_store(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size() + 8 * (bytes.size() / kMaxMetaBlock + 1));
  BitWriter bits(out);
  put_window_bits(bits);
  // Chunks hold at most 2^24 bytes; empty input runs no iteration and yields only the window bits
  // and the empty last meta-block.
  for (std::size_t offset = 0; offset < bytes.size(); offset += kMaxMetaBlock) {
    const auto chunk = bytes.subspan(offset, std::min(kMaxMetaBlock, bytes.size() - offset));
    // MLEN is stored minus one: a 1-byte chunk stores 0, and a 70,000-byte chunk stores 69,999,
    // which needs 5 nibbles and so writes MNIBBLES code 1.
    const auto length = static_cast<std::uint32_t>(chunk.size() - 1);
    // MNIBBLES: the fewest of 4, 5 or 6 nibbles that hold MLEN - 1.
    unsigned nibbles = 4;
    while (nibbles < 6 && (length >> (4 * nibbles)) != 0) ++nibbles;
    bits.put(0, 1); // ISLAST
    bits.put(nibbles - 4, 2);
    bits.put(length, 4 * nibbles);
    bits.put(1, 1); // ISUNCOMPRESSED
    // Uncompressed data must start on a byte boundary, so the rest of the header byte stays zero
    // before the chunk is copied in.
    bits.align();
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  // Every data meta-block was written with ISLAST clear, so the stream always ends with this empty
  // last meta-block.
  bits.put(1, 1); // ISLAST
  bits.put(1, 1); // ISLASTEMPTY
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> brotli_decompress(
    std::span<const std::uint8_t> stream) {
  DecoderPtr decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::unexpected(std::string("out of memory"));
  // At least 64 bytes so a tiny stream still gives the decoder room; the buffer doubles on each
  // NEEDS_MORE_OUTPUT.
  std::vector<std::uint8_t> out(std::max<std::size_t>(stream.size(), 64));
  const std::uint8_t* next_in = stream.data();
  std::size_t avail_in = stream.size();
  std::size_t produced = 0;
  for (;;) {
    // Recomputed on every pass because the resize may move the buffer.
    std::uint8_t* next_out = out.data() + produced;
    std::size_t avail_out = out.size() - produced;
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    produced = out.size() - avail_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (avail_in != 0) return std::unexpected(std::string("bytes after the end of the Brotli stream"));
        out.resize(produced);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        out.resize(out.size() * 2);
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // All input is handed over in the first call, so a request for more means the stream ended
        // early.
        return std::unexpected(std::string("truncated Brotli stream"));
      case BROTLI_DECODER_RESULT_ERROR:
        return std::unexpected(
            std::string(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))));
    }
  }
}

} // namespace quorath

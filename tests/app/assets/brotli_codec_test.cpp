/*
 * Round-trip tests of the brotli codec: compressed and stored streams must decode back to their
 * input. Stored streams must keep the input after a 3-byte header and end in one closing byte.
 * Damaged or malformed streams must be refused with a non-empty message.
 */
#include "app/assets/brotli_codec.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quorath {
namespace {

// A fixed seed gives the same bytes on every run; random bytes hardly compress, so they exercise
// long literal runs.
std::vector<std::uint8_t> random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
  return bytes;
}

// One line repeated, cut to the exact size, gives highly compressible text.
std::vector<std::uint8_t> text_bytes(std::size_t size) {
  const std::string line = "Voce esta na praca central de Quorath. <html lang=\"pt\"> {\"hp\": 120}\n";
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < size) bytes.insert(bytes.end(), line.begin(), line.end());
  bytes.resize(size);
  return bytes;
}

struct Sample {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

std::vector<Sample> samples() {
  return {
      {"empty", {}},
      {"one byte", {0x42}},
      {"text", text_bytes(100'000)},
      {"random 65536", random_bytes(65536, 1)}, // the largest run in four length nibbles
      {"random 65537", random_bytes(65537, 2)}, // five nibbles
  };
}

TEST(BrotliCodec, CompressedStreamsDecodeToTheBytes) {
  for (const auto& sample : samples()) {
    const auto compressed = brotli_compress(sample.bytes);
    ASSERT_TRUE(compressed.has_value()) << sample.name;
    EXPECT_EQ(brotli_decompress(*compressed), sample.bytes) << sample.name;
  }
}

TEST(BrotliCodec, StoredStreamsDecodeToTheBytes) {
  auto all = samples();
  all.push_back({"random 1 MiB + 1: six nibbles", random_bytes((1u << 20) + 1, 3)});
  all.push_back({"random past one meta-block", random_bytes((1u << 24) + 5, 4)});
  for (const auto& sample : all)
    EXPECT_EQ(brotli_decompress(brotli_store(sample.bytes)), sample.bytes) << sample.name;
}

TEST(BrotliCodec, TextShrinks) {
  const auto text = text_bytes(100'000);
  // 100,000 bytes of repeated text must compress below 5,000 bytes.
  EXPECT_LT(brotli_compress(text)->size(), text.size() / 20);
}

TEST(BrotliCodec, StoredStreamIsHeaderBytesAndOneClosingByte) {
  // Sizes from 1 to 65536 must all give the 3-byte header, the input unchanged, and one closing
  // byte.
  for (const std::size_t size : {std::size_t{1}, std::size_t{4126}, std::size_t{8059}, std::size_t{65536}}) {
    const auto png = random_bytes(size, 7);
    const auto stored = brotli_store(png);
    ASSERT_EQ(stored.size(), png.size() + 4) << size;
    EXPECT_TRUE(std::equal(png.begin(), png.end(), stored.begin() + 3)) << size;
    EXPECT_EQ(stored.back(), 0x03) << "ISLAST and ISLASTEMPTY";
  }
  // Empty input gives the closing byte alone.
  EXPECT_EQ(brotli_store({}).size(), 1u);
}

TEST(BrotliCodec, MalformedStreamsAreRefused) {
  const auto text = text_bytes(20'000);
  const auto good = *brotli_compress(text);
  auto truncated = good;
  truncated.resize(good.size() / 2);
  auto trailing = good;
  // One zero byte after a complete stream must make the whole stream invalid.
  trailing.push_back(0);
  auto flipped = good;
  flipped[flipped.size() / 2] ^= 0xff;
  auto stored_cut = brotli_store(text);
  // Dropping the closing byte leaves a stored stream with no last meta-block.
  stored_cut.pop_back();

  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases{
      {"no bytes at all", {}},
      {"truncated", truncated},
      {"bytes after the end", trailing},
      {"stored without its final meta-block", stored_cut},
      {"reserved window bits", {0x11, 0x00}},
      {"random bytes", random_bytes(300, 9)},
  };
  for (const auto& [name, stream] : cases) {
    const auto decoded = brotli_decompress(stream);
    EXPECT_FALSE(decoded.has_value()) << name;
    if (!decoded) {
      // A refusal must carry a message, not just an empty error.
      EXPECT_FALSE(decoded.error().empty()) << name;
    }
  }
  // A flipped byte must never give back the original text; most often it does not decode.
  const auto decoded = brotli_decompress(flipped);
  // A flipped byte may still decode; only getting the original text back is forbidden.
  EXPECT_TRUE(!decoded || *decoded != text);
}

} // namespace
} // namespace quorath

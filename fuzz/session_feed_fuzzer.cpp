// Arbitrary server bytes fed to a session whole, in pieces and byte by byte must give the same
// replies and events. The first byte chooses the settings, the next ones the cut points:
//   byte 0: bits 0-1 character set (cp1252, utf8, auto), bit 2 GMCP allowed, bit 3 MCCP allowed,
//           bit 4 comm lines also in main, bit 5 no password prompt;
//   byte 1: bits 0-3 the number of cuts N;
//   then N cut offsets of two bytes each (little-endian, taken modulo the stream length);
//   the rest is the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "tests/core/chunking_check.hpp"

namespace {

using namespace quorath;

SessionConfig config_from(std::uint8_t bits) {
  static constexpr Charset charsets[] = {Charset::Cp1252, Charset::Utf8, Charset::Auto, Charset::Auto};
  SessionConfig config;
  config.charset = charsets[bits & 0x03];
  config.allow_gmcp = (bits & 0x04) != 0;
  config.allow_mccp = (bits & 0x08) != 0;
  config.comm_in_main = (bits & 0x10) != 0;
  if ((bits & 0x20) != 0) config.password_prompt.reset();
  return config;
}

void expect_same(const chunking::FeedOutcome& whole, const chunking::FeedOutcome& split, const char* how) {
  if (whole == split) return;
  std::fprintf(stderr, "fed %s, the session's output differs from feeding it whole\nwhole: %s\nsplit: %s\n",
               how, chunking::describe(whole).c_str(), chunking::describe(split).c_str());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const SessionConfig config = config_from(data[0]);
  const std::size_t cut_count = data[1] & 0x0F;
  std::size_t header = 2 + 2 * cut_count;
  if (size < header) return 0;
  const std::span<const std::uint8_t> stream(data + header, size - header);
  if (stream.empty()) return 0;

  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < cut_count; ++i) {
    const std::size_t offset = data[2 + 2 * i] | (std::size_t{data[3 + 2 * i]} << 8);
    cuts.push_back(offset % stream.size());
  }
  std::sort(cuts.begin(), cuts.end());

  const chunking::FeedOutcome whole = chunking::feed_in_pieces(config, stream, {});
  expect_same(whole, chunking::feed_in_pieces(config, stream, cuts), "in pieces");
  if (stream.size() <= 512) {
    std::vector<std::size_t> every_byte(stream.size());
    for (std::size_t i = 0; i < every_byte.size(); ++i) every_byte[i] = i;
    expect_same(whole, chunking::feed_in_pieces(config, stream, every_byte), "byte by byte");
  }
  return 0;
}

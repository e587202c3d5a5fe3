// Arbitrary server bytes handed to the receive step as one read, in pieces and byte by byte must
// give the same replies and events. The first bytes choose the settings, the cut points and the
// stretch that travels compressed:
//   byte 0: bits 0-1 character set (cp1252, utf8, auto), bit 2 GMCP allowed, bit 3 MCCP allowed,
//           bit 4 comm lines also in main, bit 5 no password prompt, bit 6 part of the stream
//           goes compressed, bit 7 the compressed stream ends before the stream does;
//   byte 1: bits 0-3 the number of cuts N;
//   then N cut offsets of two bytes each (little-endian, taken modulo the stream length);
//   with bit 6, two offsets of two bytes each: where compression starts and where it ends;
//   the rest is the stream. From the first offset on, the harness sends WILL MCCP2 and the start
//   sequence, then the stream compressed up to the second offset (or to the end without bit 7),
//   then the rest plain.
// Each gmcp event's data must be canonical JSON text, and the canonical writer, given the whole
// input as one JSON text, must write what the full reader reads.
// The outputs that depend on where a read ends by design (see core/receive.hpp) are left out of
// the comparison: it runs only when no decompression error was reported, no second start of
// compression can occur, and de-duplication had no comm line to act on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_writer.hpp"
#include "base/utf8.hpp"
#include "core/json_canonical.hpp"
#include "tests/core/chunking_check.hpp"
#include "tests/support/deflate_stream.hpp"

namespace {

using namespace quorath;
using Bytes = std::vector<std::uint8_t>;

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

std::size_t read_offset(const std::uint8_t* at, std::size_t modulo) {
  return (at[0] | (std::size_t{at[1]} << 8)) % modulo;
}

// IAC SB 86 starts a subnegotiation of MCCP2, whose end would start compression.
bool may_start_compression(std::span<const std::uint8_t> bytes) {
  const std::uint8_t start[] = {250, 86};
  // std::search rather than std::ranges::search: clang 14 cannot compile the latter over a span
  // with libstdc++ 12.
  return std::search(bytes.begin(), bytes.end(), std::begin(start), std::end(start)) != bytes.end();
}

void append(Bytes& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void expect_same(const chunking::FeedOutcome& whole, const chunking::FeedOutcome& split, const char* how) {
  if (whole == split) return;
  std::fprintf(stderr, "fed %s, the session's output differs from feeding it whole\nwhole: %s\nsplit: %s\n",
               how, chunking::describe(whole).c_str(), chunking::describe(split).c_str());
  std::abort();
}

bool depends_on_reads(const chunking::FeedOutcome& whole, const SessionConfig& config) {
  const bool notice = std::ranges::any_of(
      whole.events, [](const SessionEvent& event) { return std::holds_alternative<NoticeEvent>(event); });
  return notice || (!config.comm_in_main && !whole.comm_events.empty());
}

[[noreturn]] void fail_canonical(const char* what, std::string_view text, std::string_view written) {
  std::fprintf(stderr, "%s\ntext: %.*s\nwritten: %.*s\n", what, static_cast<int>(text.size()), text.data(),
               static_cast<int>(written.size()), written.data());
  std::abort();
}

void expect_canonical_as_full_reader(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!is_valid_utf8(text)) return;
  std::string canonical;
  if (!append_canonical_json(canonical, text)) return;
  const JsonValue full = JsonValue::parse(text, nullptr, false);
  if (full.is_discarded())
    fail_canonical("canonical text written for JSON the full reader refuses", text, canonical);
  if (canonical != write_compact_json(full))
    fail_canonical("canonical text differs from the full reader's", text, canonical);
}

void expect_canonical_gmcp_data(const chunking::FeedOutcome& outcome) {
  for (const SessionEvent& event : outcome.events) {
    const auto* gmcp = std::get_if<GmcpEvent>(&event);
    if (!gmcp || gmcp->data_json.empty()) continue;
    const JsonValue value = JsonValue::parse(gmcp->data_json, nullptr, false);
    if (value.is_discarded() || write_compact_json(value) != gmcp->data_json)
      fail_canonical("gmcp data is not canonical JSON text", gmcp->package, gmcp->data_json);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  expect_canonical_as_full_reader(std::span(data, size));
  if (size < 2) return 0;
  const SessionConfig config = config_from(data[0]);
  const bool compress = (data[0] & 0x40) != 0;
  const bool compression_ends = (data[0] & 0x80) != 0;
  const std::size_t cut_count = data[1] & 0x0F;
  const std::size_t header = 2 + 2 * cut_count + (compress ? 4 : 0);
  if (size <= header) return 0;
  const std::span<const std::uint8_t> input(data + header, size - header);

  Bytes stream;
  bool nested_start = false;
  if (compress) {
    std::size_t begin = read_offset(data + 2 + 2 * cut_count, input.size());
    std::size_t end =
        compression_ends ? read_offset(data + 4 + 2 * cut_count, input.size() + 1) : input.size();
    if (end < begin) std::swap(begin, end);
    const auto plain = input.first(begin);
    const auto body = input.subspan(begin, end - begin);
    const auto tail = input.subspan(end);
    test_support::DeflateStream deflate;
    const Bytes body_bytes(body.begin(), body.end());
    const Bytes packed = compression_ends ? deflate.finish(body_bytes) : deflate.compress(body_bytes);
    append(stream, plain);
    static constexpr std::uint8_t start[] = {255, 251, 86, 255, 250, 86, 255, 240};
    append(stream, start);
    append(stream, packed);
    append(stream, tail);
    nested_start = may_start_compression(plain) || may_start_compression(body) ||
                   may_start_compression(packed) || may_start_compression(tail);
  } else {
    // Inflated data that the fuzzer made up could hold a start that no scan of it shows.
    append(stream, input);
    nested_start = may_start_compression(input);
  }

  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < cut_count; ++i) cuts.push_back(read_offset(data + 2 + 2 * i, stream.size()));
  std::sort(cuts.begin(), cuts.end());

  // Every input runs whole and in pieces, for the sanitizers; only some are compared.
  const chunking::FeedOutcome whole = chunking::feed_in_pieces(config, stream, {});
  const chunking::FeedOutcome split = chunking::feed_in_pieces(config, stream, cuts);
  expect_canonical_gmcp_data(whole);
  const bool compared = !nested_start && !depends_on_reads(whole, config);
  if (compared) expect_same(whole, split, "in pieces");
  if (stream.size() <= 512) {
    std::vector<std::size_t> every_byte(stream.size());
    for (std::size_t i = 0; i < every_byte.size(); ++i) every_byte[i] = i;
    const chunking::FeedOutcome bytewise = chunking::feed_in_pieces(config, stream, every_byte);
    if (compared) expect_same(whole, bytewise, "byte by byte");
  }
  return 0;
}

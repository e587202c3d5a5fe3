// The session core's pipeline (the receive step plus writing the page's "events" messages) beside a
// bare libtelnet tokenizing pass, both over the same generated game stream in 64 KiB reads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <libtelnet.h>

#include "bench/core/game_stream.hpp"
#include "core/connection_event.hpp"
#include "core/receive.hpp"
#include "core/session.hpp"
#include "core/session_feed.hpp"

namespace {

using namespace quorath;

constexpr std::size_t stream_size = 4 * 1024 * 1024;
constexpr std::size_t read_size = 64 * 1024;

const std::vector<std::uint8_t>& game_stream() {
  static const std::vector<std::uint8_t> stream = bench::make_game_stream(stream_size);
  return stream;
}

template <typename OnRead>
void for_each_read(const std::vector<std::uint8_t>& stream, OnRead on_read) {
  for (std::size_t pos = 0; pos < stream.size(); pos += read_size) {
    on_read(std::span<const std::uint8_t>(stream).subspan(pos, std::min(read_size, stream.size() - pos)));
  }
}

// What the connection task does with one read, short of the socket: the receive step, then the
// batch's "events" message, both with their storage reused from read to read.
std::size_t handle_read(Session& session, std::span<const std::uint8_t> read, ReceiveBatch& batch,
                        std::string& message) {
  session_receive(session, read, batch);
  if (batch.empty()) return 0;
  write_batch_message(batch, message);
  return message.size();
}

// Argument 1: GMCP on, as the game runs; 0: the session refuses GMCP and skips its messages
// unparsed, which shows the share of GMCP's JSON reading.
void BM_SessionFeedAndEventsJson(benchmark::State& state) {
  const auto& stream = game_stream();
  SessionConfig config;
  config.allow_gmcp = state.range(0) != 0;
  ReceiveBatch batch;
  std::string message;
  std::size_t json_bytes = 0;
  for (auto _ : state) {
    Session session = new_session(config);
    for_each_read(stream, [&](std::span<const std::uint8_t> read) {
      json_bytes += handle_read(session, read, batch, message);
    });
    benchmark::DoNotOptimize(json_bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  state.counters["json_per_server_byte"] =
      static_cast<double>(json_bytes) / static_cast<double>(state.iterations() * stream.size());
}
BENCHMARK(BM_SessionFeedAndEventsJson)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The feed alone, to tell the session's share from the JSON writer's.
void BM_SessionFeedOnly(benchmark::State& state) {
  const auto& stream = game_stream();
  std::vector<SessionEvent> events;
  for (auto _ : state) {
    Session session = new_session(SessionConfig{});
    for_each_read(stream, [&](std::span<const std::uint8_t> read) {
      events.clear();
      session_feed(session, read, events);
      session.comm_events.clear();
      session.outgoing.clear();
      benchmark::DoNotOptimize(events.data());
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_SessionFeedOnly)->Unit(benchmark::kMillisecond);

// The text stages alone, over the stream's bytes without telnet commands in 64 KiB runs: the
// windows-1252 decoder, then the ANSI parser over the decoded text.
const std::vector<std::uint8_t>& game_text() {
  static const std::vector<std::uint8_t> text = [] {
    std::vector<std::uint8_t> data;
    bool in_subnegotiation = false;
    const auto& stream = game_stream();
    for (std::size_t i = 0; i < stream.size(); ++i) {
      if (stream[i] == 255 && i + 1 < stream.size()) {
        const std::uint8_t next = stream[++i];
        if (next == 250) in_subnegotiation = true;
        if (next == 240) in_subnegotiation = false;
        if (next == 251 || next == 253) ++i;
        continue;
      }
      if (!in_subnegotiation) data.push_back(stream[i]);
    }
    return data;
  }();
  return text;
}

void BM_DecodeWindows1252(benchmark::State& state) {
  const auto& text = game_text();
  std::string out;
  for (auto _ : state) {
    NetworkDecoder decoder = make_network_decoder(DecoderMode::Windows1252);
    for_each_read(text, [&](std::span<const std::uint8_t> read) {
      out.clear();
      decode_incoming(decoder, read, out);
      benchmark::DoNotOptimize(out.data());
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeWindows1252)->Unit(benchmark::kMillisecond);

void BM_AnsiFeed(benchmark::State& state) {
  const auto& text = game_text();
  std::vector<std::string> decoded;
  NetworkDecoder decoder = make_network_decoder(DecoderMode::Windows1252);
  for_each_read(
      text, [&](std::span<const std::uint8_t> read) { decoded.push_back(decode_incoming(decoder, read)); });
  std::vector<SessionEvent> events;
  for (auto _ : state) {
    AnsiParser parser;
    for (const std::string& run : decoded) {
      events.clear();
      ansi_feed(parser, run, events);
      benchmark::DoNotOptimize(events.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AnsiFeed)->Unit(benchmark::kMillisecond);

void ignore_telnet_event(telnet_t*, telnet_event_t*, void*) {}

void BM_LibtelnetTokenize(benchmark::State& state) {
  const auto& stream = game_stream();
  static const telnet_telopt_t no_options[] = {{-1, 0, 0}};
  for (auto _ : state) {
    telnet_t* telnet = telnet_init(no_options, ignore_telnet_event, 0, nullptr);
    for_each_read(stream, [&](std::span<const std::uint8_t> read) {
      telnet_recv(telnet, reinterpret_cast<const char*>(read.data()), read.size());
    });
    telnet_free(telnet);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_LibtelnetTokenize)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// A plain driver for instruction counts (valgrind --tool=callgrind): the generated game stream
// through the receive step and the "events" writer, as the connection task runs them, or through
// a bare libtelnet pass. Running it with 1 and with 3 passes and halving the difference gives the
// count of one pass, without the stream's generation and the program's start.
// In mode mccp2 the stream arrives compressed after the start of compression, as one zlib stream
// in 64 KiB reads, GMCP on.
//   receive_passes gmcp|plain|mccp2|libtelnet PASSES
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <libtelnet.h>

#include "bench/core/game_stream.hpp"
#include "core/connection_event.hpp"
#include "core/receive.hpp"
#include "tests/support/deflate_stream.hpp"

namespace {

using namespace quorath;

constexpr std::size_t stream_size = 4 * 1024 * 1024;
constexpr std::size_t read_size = 64 * 1024;

void ignore_telnet_event(telnet_t*, telnet_event_t*, void*) {}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: receive_passes gmcp|plain|mccp2|libtelnet PASSES\n");
    return 2;
  }
  const std::string_view mode = argv[1];
  const int passes = std::atoi(argv[2]);
  const std::vector<std::uint8_t> game = bench::make_game_stream(stream_size);
  std::vector<std::uint8_t> stream = game;
  if (mode == "mccp2") {
    // IAC WILL MCCP2, then IAC SB MCCP2 IAC SE and the compressed stream.
    stream = {255, 251, 86, 255, 250, 86, 255, 240};
    const std::vector<std::uint8_t> compressed = test_support::zlib_stream(game);
    stream.insert(stream.end(), compressed.begin(), compressed.end());
  }
  std::size_t written = 0;
  for (int pass = 0; pass < passes; ++pass) {
    if (mode == "libtelnet") {
      static const telnet_telopt_t no_options[] = {{-1, 0, 0}};
      telnet_t* telnet = telnet_init(no_options, ignore_telnet_event, 0, nullptr);
      for (std::size_t pos = 0; pos < stream.size(); pos += read_size)
        telnet_recv(telnet, reinterpret_cast<const char*>(stream.data() + pos),
                    std::min(read_size, stream.size() - pos));
      telnet_free(telnet);
      continue;
    }
    SessionConfig config;
    config.allow_gmcp = mode != "plain";
    Session session = new_session(config);
    ReceiveBatch batch;
    std::string message;
    for (std::size_t pos = 0; pos < stream.size(); pos += read_size) {
      session_receive(session, std::span(stream).subspan(pos, std::min(read_size, stream.size() - pos)),
                      batch);
      if (batch.empty()) continue;
      write_batch_message(batch, message);
      written += message.size();
    }
  }
  std::printf("%zu\n", written);
  return 0;
}

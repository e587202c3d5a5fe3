#pragma once
// The compressing side of MCCP2 for tests, benchmarks and the fuzzer: zlib only, no sockets.
#include <cstdint>
#include <memory>
#include <vector>

namespace quorath::test_support {

using Bytes = std::vector<std::uint8_t>;

// zlib-format deflate stream (the MCCP2 framing), fed in pieces like a game server does.
class DeflateStream {
 public:
  DeflateStream();
  ~DeflateStream();
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
  // Compresses `data` and flushes so that the client can inflate everything sent so far.
  [[nodiscard]] Bytes compress(const Bytes& data);
  // Compresses `data` and ends the stream.
  [[nodiscard]] Bytes finish(const Bytes& data = {});

 private:
  Bytes run(const Bytes& data, int flush);
  struct State;
  std::unique_ptr<State> m_state;
};

// A whole zlib stream holding `data`.
[[nodiscard]] Bytes zlib_stream(const Bytes& data);

} // namespace quorath::test_support

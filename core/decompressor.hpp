#pragma once
// The MCCP2 decompressor: one zlib-format (RFC 1950) inflate stream whose state lasts from one
// read of the game stream to the next. The session creates it when the server starts
// compression; the connection task runs it one step at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quorath {

enum class InflateStatus : unsigned char {
  Ok,
  BufferError,    // no progress was possible with the room given; not an error by itself
  StreamEnd,      // the compressed stream ended; bytes after it are plain again
  NeedDictionary, // the stream asks for a preset dictionary, which MCCP2 never has
  Failure,        // corrupt data or any other zlib failure
};

struct InflateStep {
  std::size_t consumed = 0;
  std::size_t produced = 0;
  InflateStatus status = InflateStatus::Ok;
};

class DecompressorState {
 public:
  // A fresh stream. Running out of memory throws std::bad_alloc.
  DecompressorState();
  ~DecompressorState();
  DecompressorState(DecompressorState&&) noexcept;
  DecompressorState& operator=(DecompressorState&&) noexcept;
  DecompressorState(const DecompressorState&) = delete;
  DecompressorState& operator=(const DecompressorState&) = delete;

  // One inflate call without flushing: consumes from `input`, writes into `output`.
  InflateStep inflate_step(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

 private:
  // zlib's stream keeps a pointer back to itself, so it lives on the heap and never moves.
  struct Stream;
  std::unique_ptr<Stream> m_stream;
};

} // namespace quorath

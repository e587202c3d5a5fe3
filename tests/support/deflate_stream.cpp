/*
 * Keeps one zlib deflate stream alive across calls, hidden in State. The pieces that compress
 * returns, followed by the last piece from finish, join into a single zlib stream. Both go through
 * run and differ only in flush mode.
 */
#include "tests/support/deflate_stream.hpp"

#include <stdexcept>
#include <zlib.h>

namespace quorath::test_support {

struct DeflateStream::State {
  z_stream stream{};
};

DeflateStream::DeflateStream() : m_state(std::make_unique<State>()) {
  if (deflateInit(&m_state->stream, Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("deflateInit failed");
}

DeflateStream::~DeflateStream() {
  deflateEnd(&m_state->stream);
}

Bytes DeflateStream::run(const Bytes& data, int flush) {
  z_stream& stream = m_state->stream;
  Bytes out;
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  std::uint8_t buffer[16384];
  int status = Z_OK;
  do {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    status = deflate(&stream, flush);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
  } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  return out;
}

Bytes DeflateStream::compress(const Bytes& data) {
  return run(data, Z_SYNC_FLUSH);
}
Bytes DeflateStream::finish(const Bytes& data) {
  return run(data, Z_FINISH);
}

Bytes zlib_stream(const Bytes& data) {
  DeflateStream stream;
  return stream.finish(data);
}

} // namespace quorath::test_support

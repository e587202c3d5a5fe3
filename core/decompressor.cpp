/*
 * Wraps one zlib inflate stream so that DecompressorState can be moved while the z_stream stays at
 * its heap address. Each inflate_step points the stream at the caller's spans, makes one inflate
 * call, reports how many bytes it consumed and produced, and maps zlib's return code onto
 * InflateStatus. The stream's state carries over from one step to the next.
 */
#include "core/decompressor.hpp"

#include <zlib.h>

#include <climits>
#include <new>

namespace quorath {

struct DecompressorState::Stream {
  z_stream z{};
  Stream() {
    // Any result of inflateInit other than Z_OK is reported as std::bad_alloc.
    if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
  }
  ~Stream() { inflateEnd(&z); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
};

DecompressorState::DecompressorState() : m_stream(std::make_unique<Stream>()) {}
DecompressorState::~DecompressorState() = default;
DecompressorState::DecompressorState(DecompressorState&&) noexcept = default;
DecompressorState& DecompressorState::operator=(DecompressorState&&) noexcept = default;

InflateStep DecompressorState::inflate_step(std::span<const std::uint8_t> input,
                                            std::span<std::uint8_t> output) {
  z_stream& z = m_stream->z;
  // zlib counts in 32-bit units; larger spans are simply served over several steps.
  const auto in_len = static_cast<uInt>(input.size() < UINT_MAX ? input.size() : UINT_MAX);
  const auto out_len = static_cast<uInt>(output.size() < UINT_MAX ? output.size() : UINT_MAX);
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = in_len;
  z.next_out = output.data();
  z.avail_out = out_len;
  const int rc = inflate(&z, Z_NO_FLUSH);
  InflateStep step;
  // The counts are how far zlib moved its counters. For example, 100 bytes offered with 30 left
  // over gives consumed 70.
  step.consumed = in_len - z.avail_in;
  step.produced = out_len - z.avail_out;
  // The pointers into the caller's spans are cleared so that the stream holds none of them after
  // the call returns.
  z.next_in = nullptr;
  z.next_out = nullptr;
  switch (rc) {
    case Z_OK:
      step.status = InflateStatus::Ok;
      break;
    case Z_BUF_ERROR:
      step.status = InflateStatus::BufferError;
      break;
    case Z_STREAM_END:
      step.status = InflateStatus::StreamEnd;
      break;
    case Z_NEED_DICT:
      step.status = InflateStatus::NeedDictionary;
      break;
    default:
      step.status = InflateStatus::Failure;
      break;
  }
  return step;
}

} // namespace quorath

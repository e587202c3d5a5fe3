#pragma once
// The MCCP2 state of a session: the inflate stream while compression is on, and what the
// receive step needs to tell a start of compression at the end of a piece from one inside it.
#include <cstdint>
#include <optional>

#include "core/decompressor.hpp"

namespace quorath {

class Compression {
 public:
  // Compression is on exactly while an inflater exists.
  bool active() const { return m_inflater.has_value(); }
  DecompressorState* inflater() { return m_inflater ? &*m_inflater : nullptr; }

  // A fresh stream, replacing a running one.
  void start();
  // The stream ended or failed, or cannot be honoured: the bytes from here on are plain.
  void stop();

  // Counts the starts of compression, so that a caller can tell one happened in what it fed.
  std::uint32_t starts() const { return m_starts; }

  // Set while the bytes fed are a piece of a longer run that goes on after them: a start of
  // compression at the piece's end then counts as followed by bytes.
  bool feed_continues() const { return m_feed_continues; }
  void set_feed_continues(bool continues) { m_feed_continues = continues; }

 private:
  std::optional<DecompressorState> m_inflater;
  std::uint32_t m_starts = 0;
  bool m_feed_continues = false;
};

} // namespace quorath

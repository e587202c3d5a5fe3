/*
 * Start replaces the inflate stream with a fresh one and counts it; stop drops it.
 */
#include "core/compression.hpp"

namespace quorath {

void Compression::start() {
  m_inflater.emplace();
  ++m_starts;
}

void Compression::stop() {
  m_inflater.reset();
}

} // namespace quorath

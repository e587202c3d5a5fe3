/*
 * Joins the glyph commands to the glyph thread through one shared state: senders push requests
 * under its mutex and wake the receiver, which waits until a request arrives or the sender count
 * drops to zero. The count goes up when a sender is built from state and down once in release, so
 * a moved-from sender, whose state is null, does not count. Once the receiver is destroyed, later
 * sends hand their request back.
 */
#include "app/glyph_service/glyph_request.hpp"

namespace quorath {

GlyphRequestSender::GlyphRequestSender(std::shared_ptr<detail::GlyphQueueState> state)
    : m_state(std::move(state)) {
  std::lock_guard lock(m_state->mutex);
  ++m_state->senders;
}

GlyphRequestSender& GlyphRequestSender::operator=(const GlyphRequestSender& other) {
  if (this != &other) {
    // The copy counts as a new sender; after the swap it holds the old state and releases it when
    // it goes out of scope.
    GlyphRequestSender copy(other);
    std::swap(m_state, copy.m_state);
  }
  return *this;
}

GlyphRequestSender& GlyphRequestSender::operator=(GlyphRequestSender&& other) noexcept {
  if (this != &other) {
    release();
    m_state = std::exchange(other.m_state, nullptr);
  }
  return *this;
}

std::optional<GlyphRequest> GlyphRequestSender::send(GlyphRequest request) const {
  // A moved-from sender has no queue and gives the request back, as it does when the glyph thread
  // has ended.
  if (!m_state) return request;
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->receiver_gone) return request;
    m_state->requests.push_back(std::move(request));
  }
  // Notifying after the unlock lets the woken receiver take the mutex at once.
  m_state->ready.notify_one();
  return std::nullopt;
}

void GlyphRequestSender::release() {
  auto state = std::exchange(m_state, nullptr);
  if (!state) return;
  bool last = false;
  {
    std::lock_guard lock(state->mutex);
    last = --state->senders == 0;
  }
  // Only the last sender wakes the receiver, whose wait can then see senders == 0 and return none.
  if (last) state->ready.notify_all();
}

GlyphRequestReceiver::~GlyphRequestReceiver() {
  if (!m_state) return;
  std::deque<GlyphRequest> dropped;
  {
    std::lock_guard lock(m_state->mutex);
    m_state->receiver_gone = true;
    // The queued requests are moved out under the lock and destroyed when `dropped` goes out of
    // scope.
    dropped.swap(m_state->requests);
  }
  // The dropped requests release their reply slots here, outside the lock.
}

std::optional<GlyphRequest> GlyphRequestReceiver::receive() {
  std::unique_lock lock(m_state->mutex);
  m_state->ready.wait(lock, [&] { return !m_state->requests.empty() || m_state->senders == 0; });
  // When senders are gone but requests are still queued, those requests are served before receive
  // returns none.
  if (m_state->requests.empty()) return std::nullopt;
  GlyphRequest request = std::move(m_state->requests.front());
  m_state->requests.pop_front();
  return request;
}

std::pair<GlyphRequestSender, GlyphRequestReceiver> make_glyph_request_queue() {
  auto state = std::make_shared<detail::GlyphQueueState>();
  return {GlyphRequestSender(state), GlyphRequestReceiver(state)};
}

} // namespace quorath

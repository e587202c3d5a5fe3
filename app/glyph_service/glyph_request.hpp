#pragma once

// What the glyph commands queue for the glyph thread, and the queue itself: many senders, one
// receiver on the glyph thread that blocks until a request comes or every sender is gone.

#include <condition_variable>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "glyphs/glyph_types.hpp"
#include "platform/runtime/reply_slot.hpp"

namespace quorath {

using FamiliesReply = std::vector<FontFamily>;
using MetricsReply = std::expected<FontMetrics, std::string>;
using RasterizeReply = std::expected<std::vector<GlyphBitmap>, std::string>;

struct FamiliesRequest {
  ReplySender<FamiliesReply> reply;
};

struct MetricsRequest {
  FontSpec spec;
  ReplySender<MetricsReply> reply;
};

struct RasterizeRequest {
  FontSpec spec;
  std::string chars;
  ReplySender<RasterizeReply> reply;
};

using GlyphRequest = std::variant<FamiliesRequest, MetricsRequest, RasterizeRequest>;

namespace detail {

struct GlyphQueueState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<GlyphRequest> requests;
  std::size_t senders = 0;
  bool receiver_gone = false;
};

} // namespace detail

class GlyphRequestSender {
 public:
  explicit GlyphRequestSender(std::shared_ptr<detail::GlyphQueueState> state);
  GlyphRequestSender(const GlyphRequestSender& other) : GlyphRequestSender(other.m_state) {}
  GlyphRequestSender& operator=(const GlyphRequestSender& other);
  GlyphRequestSender(GlyphRequestSender&& other) noexcept : m_state(std::exchange(other.m_state, nullptr)) {}
  GlyphRequestSender& operator=(GlyphRequestSender&& other) noexcept;
  ~GlyphRequestSender() { release(); }

  // Queues the request; gives it back when the glyph thread has ended, so its reply slot is
  // released by the caller.
  [[nodiscard]] std::optional<GlyphRequest> send(GlyphRequest request) const;

 private:
  void release();
  std::shared_ptr<detail::GlyphQueueState> m_state;
};

class GlyphRequestReceiver {
 public:
  explicit GlyphRequestReceiver(std::shared_ptr<detail::GlyphQueueState> state) : m_state(std::move(state)) {}
  GlyphRequestReceiver(GlyphRequestReceiver&& other) noexcept
      : m_state(std::exchange(other.m_state, nullptr)) {}
  GlyphRequestReceiver& operator=(GlyphRequestReceiver&&) = delete;
  GlyphRequestReceiver(const GlyphRequestReceiver&) = delete;
  GlyphRequestReceiver& operator=(const GlyphRequestReceiver&) = delete;
  // Requests still queued are dropped unanswered; their commands see the slot closed.
  ~GlyphRequestReceiver();

  // The next request in arrival order; none once every sender is gone and nothing is queued.
  std::optional<GlyphRequest> receive();

 private:
  std::shared_ptr<detail::GlyphQueueState> m_state;
};

std::pair<GlyphRequestSender, GlyphRequestReceiver> make_glyph_request_queue();

// The managed state through which the glyph commands reach the glyph thread.
struct GlyphService {
  GlyphRequestSender sender;
};

} // namespace quorath

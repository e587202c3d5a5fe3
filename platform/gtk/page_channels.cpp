#include "platform/gtk/page_channels.hpp"

#include "platform/gtk/main_thread.hpp"

namespace quorath {

PageChannels::PageChannels(WebKitWebView* view) : m_view(view) {}

bool PageChannels::deliver(std::uint64_t channel_id, std::uint64_t sequence, std::string_view json_text) {
  // The message is JSON text written by the program itself, so it is a valid script
  // expression as it stands and goes into the call unchanged.
  std::string item = "[" + std::to_string(channel_id) + "," + std::to_string(sequence) + ",";
  item.append(json_text);
  item += "]";
  return queue(std::move(item));
}

void PageChannels::end(std::uint64_t channel_id) {
  (void)queue("[" + std::to_string(channel_id) + "]");
}

bool PageChannels::queue(std::string item) {
  bool schedule = false;
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return false;
    if (!m_batch.empty()) m_batch += ",";
    m_batch += item;
    schedule = !std::exchange(m_drain_scheduled, true);
  }
  if (schedule) {
    // The channel may outlive the page; the drain keeps this object alive until it runs.
    if (!post_to_main([self = shared_from_this()] { self->drain(); })) {
      std::lock_guard lock(m_mutex);
      m_closed = true;
      m_batch.clear();
      return false;
    }
  }
  return true;
}

void PageChannels::drain() {
  std::string batch;
  {
    std::lock_guard lock(m_mutex);
    m_drain_scheduled = false;
    if (m_closed) return;
    batch.swap(m_batch);
  }
  if (batch.empty()) return;
  std::string script = "window.quorath&&window.quorath.__deliver([";
  script += batch;
  script += "]);";
  webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void PageChannels::close() {
  std::lock_guard lock(m_mutex);
  m_closed = true;
  m_batch.clear();
}

} // namespace quorath

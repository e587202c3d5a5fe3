#include "platform/gtk/page_channels.hpp"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/json_writer.hpp"
#include "platform/gtk/main_thread.hpp"

namespace quorath {
namespace {

// Runs in the page with the arguments as local names: `heads` is JSON text, one [channel,
// sequence, length] per message or [channel] for an end; `texts` is the messages' texts back to
// back, each `length` characters long (they are ASCII). (The call takes no arrays of texts.)
constexpr std::string_view deliver_body =
    "window.quorath&&window.quorath.__deliver(JSON.parse(heads),texts);";

} // namespace

// One script call in flight: what it keeps alive until the page has run it.
struct PageChannels::Call {
  std::shared_ptr<PageChannels> channels;
  std::vector<HeldBytes> unread;
};

PageChannels::PageChannels(WebKitWebView* view) : m_view(view) {}

bool PageChannels::deliver(std::uint64_t channel_id, std::uint64_t sequence, std::string_view json_text,
                           HeldBytes unread) {
  return queue(Item{channel_id, sequence, std::string(json_text), std::move(unread)});
}

void PageChannels::end(std::uint64_t channel_id) {
  (void)queue(Item{channel_id, std::nullopt, {}, {}});
}

bool PageChannels::queue(Item item) {
  bool schedule = false;
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return false;
    m_items.push_back(std::move(item));
    schedule = !std::exchange(m_drain_scheduled, true);
  }
  if (schedule) {
    // The channel may outlive the page; the drain keeps this object alive until it runs.
    if (!post_to_main([self = shared_from_this()] { self->drain(); })) {
      std::lock_guard lock(m_mutex);
      m_closed = true;
      m_items.clear();
      return false;
    }
  }
  return true;
}

void PageChannels::drain() {
  std::vector<Item> batch;
  {
    std::lock_guard lock(m_mutex);
    m_drain_scheduled = false;
    if (m_closed || m_in_flight) return;
    std::size_t bytes = 0;
    while (!m_items.empty() && (batch.empty() || bytes + m_items.front().text.size() <= call_bytes)) {
      bytes += m_items.front().text.size();
      batch.push_back(std::move(m_items.front()));
      m_items.pop_front();
    }
    m_in_flight = !batch.empty();
  }
  if (batch.empty()) return;
  std::string heads = "[";
  std::size_t text_bytes = 0;
  for (Item& item : batch) {
    if (heads.size() > 1) heads += ",";
    heads += "[" + std::to_string(item.channel);
    if (item.sequence) {
      // In ASCII alone the page holds the text in one byte a character, not two (which any accent
      // asked for): half the memory to fill and scan. Its length is then the page's string length.
      item.text = ascii_json_text(std::move(item.text));
      heads += "," + std::to_string(*item.sequence) + "," + std::to_string(item.text.size());
      text_bytes += item.text.size();
    }
    heads += "]";
  }
  heads += "]";
  // The texts back to back, copied once, straight into the buffer that the argument takes over:
  // each further copy of a call's megabyte is time taken from the event-loop thread, which also
  // puts the page's frames on screen.
  auto* texts = static_cast<char*>(g_malloc(text_bytes + 1));
  std::size_t at = 0;
  for (const Item& item : batch) {
    if (!item.sequence) continue;
    std::memcpy(texts + at, item.text.data(), item.text.size());
    at += item.text.size();
  }
  texts[at] = '\0';
  // The texts count as unread until the page has run the call.
  auto call = std::make_unique<Call>();
  call->channels = shared_from_this();
  for (Item& item : batch) {
    if (item.sequence) call->unread.push_back(std::move(item.unread));
  }
  batch.clear();
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "heads", g_variant_new_string(heads.c_str()));
  g_variant_builder_add(&arguments, "{sv}", "texts", g_variant_new_take_string(texts));
  // WebKit reads the arguments during the call but never releases the floating reference it is
  // handed, which kept every call's megabyte of text for good: the reference is taken here and
  // dropped once the call has read them.
  GVariant* call_arguments = g_variant_ref_sink(g_variant_builder_end(&arguments));
  // One call at a time: the next batch goes when the page has taken this one, so that the page
  // is never handed more than it asks for.
  webkit_web_view_call_async_javascript_function(
      m_view, deliver_body.data(), static_cast<gssize>(deliver_body.size()), call_arguments, nullptr, nullptr,
      nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> done(static_cast<Call*>(data));
        if (JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr))
          g_object_unref(value);
        done->channels->delivered(std::move(done->unread));
      },
      call.release());
  g_variant_unref(call_arguments);
}

void PageChannels::delivered(std::vector<HeldBytes> taken) {
  taken.clear();
  bool more = false;
  {
    std::lock_guard lock(m_mutex);
    m_in_flight = false;
    more = !m_closed && !m_items.empty();
  }
  if (more) drain();
}

void PageChannels::close() {
  std::lock_guard lock(m_mutex);
  m_closed = true;
  m_items.clear();
}

} // namespace quorath

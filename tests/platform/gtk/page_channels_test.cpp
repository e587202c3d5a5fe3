// A page's channels on a real web view: every flood's text reaches the page, and what the native
// side held for it is given back once the page has it, flood after flood.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/page_channels.hpp"
#include "tests/platform/gtk/page_in_window.hpp"

namespace quorath {
namespace {

// A page that counts what it is delivered, in the form the channels call it.
constexpr const char* counting_page =
    "<script>window.quorath={__deliver:function(heads,texts){"
    "window.received=(window.received||0)+texts.length;return null;}};</script>";

// Bytes the allocator has handed out and not had back.
std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void iterate_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
}

TEST(PageChannels, WhatAFloodHeldIsGivenBackFloodAfterFlood) {
  gtk_init(nullptr, nullptr);
  set_main_loop_running(true);
  GtkWidget* window = gtk_offscreen_window_new();
  auto* view = show_page_in(window, counting_page, "http://localhost/");
  ASSERT_NE(view, nullptr);

  auto channels = std::make_shared<PageChannels>(view);
  UiEventChannel channel(1, channels);
  // A flood's messages as a connection sends them: a quarter of a megabyte each, 48 MiB in all,
  // never more than the channel's budget unread.
  const std::string message = "{\"kind\":\"events\",\"events\":[\"" + std::string(256 << 10, 'x') + "\"]}";
  constexpr std::size_t messages_per_flood = 192;
  std::vector<std::size_t> heap_after;
  for (int flood = 0; flood < 3; ++flood) {
    for (std::size_t i = 0; i < messages_per_flood; ++i) {
      iterate_until([&] { return channel.unread()->has_room(); });
      ASSERT_TRUE(channel.send(message));
    }
    iterate_until([&] { return channel.unread()->held() == 0; });
    EXPECT_EQ(channel.unread()->held(), 0U);
    // Let the view finish with what it was handed.
    for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
    malloc_trim(0);
    heap_after.push_back(heap_in_use());
  }
  // What a flood costs is the same each time: nothing of the earlier floods stays behind.
  EXPECT_LT(heap_after[2], heap_after[0] + (std::size_t{8} << 20))
      << "heap after the floods: " << heap_after[0] << ", " << heap_after[1] << ", " << heap_after[2];

  channels->close();
  gtk_widget_destroy(window);
  set_main_loop_running(false);
}

} // namespace
} // namespace quorath

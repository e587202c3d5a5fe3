/*
 * Checks that the opener passes a URL to its injected handler only when its scheme is in the
 * allowed scope, and answers anything else with an error. The handler's own failure becomes the
 * answer, and operations outside the opener get no answer from page_operation.
 */
#include "app/desktop/link_opener.hpp"

#include <gtest/gtest.h>

namespace quorath {
namespace {

// A window whose operations do nothing; it only gives page_operation a window labelled main.
class NoWindow : public PluginWindow {
 public:
  const std::string& label() const override { return m_label; }
  WindowGeometry geometry() const override { return {}; }
  void move_to(PhysicalPosition) override {}
  void resize_to(std::uint32_t, std::uint32_t) override {}
  void maximize() override {}

 private:
  std::string m_label = "main";
};

TEST(LinkOpenerTest, OpensOnlyAddressesInTheScope) {
  std::vector<std::string> opened;
  LinkOpenerPlugin opener(AccessPolicy{}, [&](std::string_view uri) -> ShellResult<void> {
    opened.emplace_back(uri);
    return {};
  });
  NoWindow window;
  for (const char* url :
       {"https://example.test/a", "http://example.test", "mailto:someone@example.test", "tel:+351"}) {
    auto answer = opener.page_operation("opener.open_url", JsonValue{{"url", url}}, window);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, CommandAnswer::null()) << url;
  }
  // Scheme case and leading spaces count: an upper-case or space-prefixed https address is refused
  // like the other schemes.
  for (const char* url :
       {"file:///etc/passwd", "ftp://example.test", "javascript:alert(1)", "HTTPS://example.test",
        " https://example.test", "quorath://localhost/index.html"}) {
    auto answer = opener.page_operation("opener.open_url", JsonValue{{"url", url}}, window);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->kind, CommandAnswer::Kind::Error) << url;
  }
  // Only the four accepted addresses reached the handler; the refused ones never call it.
  EXPECT_EQ(opened.size(), 4u);

  // Bad arguments are answered with a message naming the field and the operation.
  EXPECT_EQ(opener.open_url(JsonValue::object()).text,
            "invalid args `url` for operation opener.open_url: missing field `url`");
  EXPECT_EQ(opener.open_url(JsonValue{{"url", 5}}).text,
            "invalid args `url` for operation opener.open_url: invalid type: integer `5`, expected a string");
  EXPECT_FALSE(opener.page_operation("window.set_title", JsonValue::object(), window).has_value());
}

TEST(LinkOpenerTest, TheHandlersFailureIsTheAnswer) {
  LinkOpenerPlugin opener(AccessPolicy{}, [](std::string_view) -> ShellResult<void> {
    return std::unexpected(std::string("no handler for https"));
  });
  EXPECT_EQ(opener.open_url(JsonValue{{"url", "https://example.test"}}),
            CommandAnswer::error("no handler for https"));
}

} // namespace
} // namespace quorath

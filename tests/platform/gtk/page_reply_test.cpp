#include "platform/gtk/page_reply.hpp"

#include <gtest/gtest.h>

#include "base/json_value.hpp"

namespace quorath {
namespace {

TEST(PageReplyTest, AnswersTakeThePageSideForm) {
  EXPECT_EQ(PageReply::envelope(CommandAnswer::null()), R"({"ok":null})");
  EXPECT_EQ(PageReply::envelope(CommandAnswer::json(JsonValue{{"b", 1}, {"a", "x"}})),
            R"({"ok":{"a":"x","b":1}})");
  EXPECT_EQ(PageReply::envelope(CommandAnswer::raw_bytes({0, 1, 2, 255})), R"({"bytes":[0,1,2,255]})");
  EXPECT_EQ(PageReply::envelope(CommandAnswer::raw_bytes({})), R"({"bytes":[]})");
  // Error texts are JSON strings: quotes and line breaks are escaped, bytes that are not
  // UTF-8 are replaced rather than breaking the reply.
  EXPECT_EQ(PageReply::envelope(CommandAnswer::error("bad \"key\"\n")), R"({"err":"bad \"key\"\n"})");
  const auto replaced = JsonValue::parse(PageReply::envelope(CommandAnswer::error("caf\xe9")));
  EXPECT_EQ(replaced.at("err"), "caf\xef\xbf\xbd");
}

} // namespace
} // namespace quorath

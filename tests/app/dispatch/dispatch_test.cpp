#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "app/dispatch/command_table.hpp"
#include "app/dispatch/dispatch.hpp"
#include "platform/bridge/argument_reader.hpp"
#include "platform/runtime/runtime.hpp"
#include "tests/app/bridge_support/fake_bridge.hpp"

namespace quorath {
namespace {

using testing::FakeBridge;

JsonValue args(std::string_view text) {
  return JsonValue::parse(text);
}

TEST(CommandTable, ListsEveryCommandOnceWithItsRunMode) {
  const std::set<std::string_view> tasks{"open_chat_window", "new_window",  "pick_sound",   "list_import",
                                         "list_export",      "import_pick", "export_all",   "check_update",
                                         "install_update",   "rasterize",   "font_metrics", "font_families"};
  std::set<std::string_view> names;
  for (const auto& command : command_table()) {
    EXPECT_TRUE(names.insert(command.name).second) << command.name;
    EXPECT_EQ(command.mode == RunMode::Task, tasks.contains(command.name)) << command.name;
    if (command.mode == RunMode::AtOnce) {
      EXPECT_EQ(command.run_async, nullptr) << command.name << " runs at once, so it cannot await";
    }
  }
  EXPECT_EQ(names.size(), 34U);
  EXPECT_EQ(find_command("load_map")->name, "load_map");
  EXPECT_EQ(find_command("load_ma"), nullptr);
}

TEST(Dispatch, NamesMatchByteForByteAndUnknownNamesAreReleasedUnanswered) {
  for (std::string name :
       {"Platform", "platform ", " platform", "plat", "conn", "", "PLATFORM", "platform\n"}) {
    FakeBridge bridge;
    EXPECT_FALSE(dispatch_command(bridge.call(name))) << name;
    EXPECT_TRUE(bridge.recorder->answers().empty()) << name;
    EXPECT_EQ(bridge.recorder->unanswered(), 1) << name;
  }
}

TEST(Dispatch, RowsWithoutHandlerAnswerAsUnknown) {
  for (const auto& command : command_table()) {
    if (command.has_handler()) continue;
    FakeBridge bridge;
    EXPECT_FALSE(dispatch_command(bridge.call(std::string(command.name)))) << command.name;
    EXPECT_TRUE(bridge.recorder->answers().empty());
  }
}

TEST(Dispatch, SmallCommandsAnswerAtOnce) {
  struct Case {
    std::string command;
    std::string payload;
    CommandAnswer expected;
  };
  const Case cases[] = {
      {"platform", "{}", CommandAnswer::json_text("\"linux\"")},
      {"platform", "[1,2]", CommandAnswer::json_text("\"linux\"")},
      {"is_dev_build", "{}", CommandAnswer::json_text("false")},
      {"system_beep", "{\"loud\":true}", CommandAnswer::json_text("false")},
      {"set_translucent", "{\"enabled\":true}", CommandAnswer::null()},
      {"set_translucent", "{\"enabled\":false}", CommandAnswer::null()},
      {"set_translucent", "{}",
       CommandAnswer::error("command `set_translucent` is missing required key `enabled`")},
      {"set_translucent", "{\"enabled\":1}",
       CommandAnswer::error("invalid argument `enabled` of command `set_translucent`: invalid type: integer "
                            "`1`, expected a boolean")},
  };
  for (const auto& c : cases) {
    FakeBridge bridge;
    ASSERT_TRUE(dispatch_command(bridge.call(c.command, args(c.payload)))) << c.command;
    // At once: answered before dispatch_command returned.
    auto answers = bridge.recorder->answers();
    ASSERT_EQ(answers.size(), 1U) << c.command << " " << c.payload;
    EXPECT_EQ(answers[0], c.expected) << c.command << " " << c.payload << ": " << answers[0].text;
  }
}

TEST(Dispatch, CallingWindowHoldingAnotherPageIsRefusedBeforeArguments) {
  FakeBridge bridge;
  bridge.page->window_holds_other_page = true;
  ASSERT_TRUE(dispatch_command(bridge.call("set_translucent", args("{}"))));
  auto answers = bridge.recorder->answers();
  ASSERT_EQ(answers.size(), 1U);
  EXPECT_EQ(
      answers[0],
      CommandAnswer::error(
          "command `set_translucent` refused: the calling window holds another page besides the caller"));
}

std::thread::id g_caller_thread;

CommandAnswer answer_thread_and_width(const CommandCall& call) {
  auto width = ArgumentReader(call).f64("width");
  if (!width) return CommandAnswer::error(width.error());
  bool same_thread = std::this_thread::get_id() == g_caller_thread;
  return CommandAnswer::json(JsonValue{{"width", *width}, {"same", same_thread}});
}

asio::awaitable<CommandAnswer> answer_after_blocking(const CommandCall& call) {
  auto text = ArgumentReader(call).text("text");
  if (!text) co_return CommandAnswer::error(text.error());
  auto twice = [t = *text] { return t + t; };
  std::string doubled = co_await run_blocking(std::move(twice));
  co_return CommandAnswer::json(doubled);
}

CommandAnswer answer_caller_thread(const CommandCall&) {
  return CommandAnswer::json(std::this_thread::get_id() == g_caller_thread);
}

constexpr CommandDescriptor test_table[] = {
    {"at_once_here", RunMode::AtOnce, answer_caller_thread},
    {"task_here", RunMode::Task, answer_caller_thread},
    {"task_width", RunMode::Task, answer_thread_and_width},
    {"task_async", RunMode::Task, nullptr, answer_after_blocking},
};

TEST(Dispatch, AtOnceRunsOnTheCallingThreadAndTasksElsewhere) {
  g_caller_thread = std::this_thread::get_id();
  FakeBridge at_once;
  ASSERT_TRUE(dispatch_from(test_table, at_once.call("at_once_here")));
  EXPECT_EQ(at_once.recorder->answers().at(0), CommandAnswer::json_text("true"));

  FakeBridge task;
  ASSERT_TRUE(dispatch_from(test_table, task.call("task_here")));
  auto answer = task.recorder->wait_for_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, CommandAnswer::json_text("false"));
}

TEST(Dispatch, TaskCommandsReadTheirArgumentsInTheTask) {
  struct Case {
    const char* command;
    const char* payload;
    CommandAnswer expected;
  };
  const Case cases[] = {
      {"task_width", "{\"width\":300}", CommandAnswer::json_text("{\"same\":false,\"width\":300.0}")},
      {"task_width", "{}", CommandAnswer::error("command `task_width` is missing required key `width`")},
      {"task_async", "{\"text\":\"ab\"}", CommandAnswer::json_text("\"abab\"")},
      {"task_async", "{\"text\":null}",
       CommandAnswer::error(
           "invalid argument `text` of command `task_async`: invalid type: null, expected a string")},
  };
  for (const auto& c : cases) {
    FakeBridge bridge;
    ASSERT_TRUE(dispatch_from(test_table, bridge.call(c.command, args(c.payload))));
    auto answer = bridge.recorder->wait_for_answer();
    ASSERT_TRUE(answer) << c.command;
    EXPECT_EQ(*answer, c.expected) << c.command << " " << c.payload << ": " << answer->text;
    EXPECT_EQ(bridge.recorder->answers().size(), 1U);
  }
}

} // namespace
} // namespace quorath

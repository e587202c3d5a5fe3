/*
 * Tests the command table and the dispatcher that reads a call's name and arguments, checks them,
 * and answers through the bridge. The real table is checked for its names, run modes, declared
 * parameters, answer shapes and what each command reaches. A local test_table with small handlers
 * then shows how dispatch_from pulls arguments in declared order and stops at the first refusal.
 * It also shows that AtOnce commands run on the calling thread and Task commands elsewhere.
 * FakeBridge builds each call and records the answers, so tests read them back or wait for one.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "app/dispatch/command_table.hpp"
#include "app/dispatch/dispatch.hpp"
#include "platform/runtime/runtime.hpp"
#include "tests/app/bridge_support/fake_bridge.hpp"

namespace quorath {
namespace {

using testing::FakeBridge;

// Parses a payload text into the arguments a fake call carries.
JsonValue args(std::string_view text) {
  return JsonValue::parse(text);
}

// Every name appears once, and the twelve names in tasks are exactly the rows with RunMode::Task.
// No AtOnce row has an async runner. The count of 34 and the exact lookup, where a prefix finds
// nothing, pin down the table's contents.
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

// A command's reading order as "key kind; ..." (the bridge-supplied ones by kind alone).
std::string reading_order(const CommandDescriptor& command) {
  // Bridge-supplied kinds are written by kind alone or as "managed <key>", so they are absent from
  // this map. at() throws on a kind missing from both, which fails the test.
  static const std::map<ParameterKind, std::string_view> kind_names{
      {ParameterKind::Text, "text"},       {ParameterKind::OptionalText, "optional text"},
      {ParameterKind::Texts, "texts"},     {ParameterKind::U16, "u16"},
      {ParameterKind::U32, "u32"},         {ParameterKind::F64, "f64"},
      {ParameterKind::Boolean, "boolean"}, {ParameterKind::Json, "json"},
      {ParameterKind::Bytes, "bytes"},     {ParameterKind::PageChannel, "channel"},
      {ParameterKind::Record, "record"},
  };
  std::string order;
  for (const auto& parameter : command.parameters) {
    // The separator goes only between entries, so an empty parameter list gives "", as the
    // platform row expects.
    if (!order.empty()) order += "; ";
    if (parameter.kind == ParameterKind::CallingWindow)
      order += "calling window";
    else if (parameter.kind == ParameterKind::Application)
      order += "application";
    else if (parameter.kind == ParameterKind::ManagedState)
      order += "managed " + std::string(parameter.key);
    else
      order += std::string(parameter.key) + " " + std::string(kind_names.at(parameter.kind));
  }
  return order;
}

// Each of these 32 built commands has a handler and declares its parameters in exactly this order.
// check_update and install_update are in the table but are not checked here.
TEST(CommandTable, EachBuiltCommandDeclaresItsReadingOrder) {
  const std::pair<std::string_view, std::string_view> orders[] = {
      {"connect",
       "calling window; host text; port u16; config record; worldId text; username optional text; "
       "onEvent channel"},
      {"disconnect", "id u32"},
      {"send_lines", "id u32; lines texts"},
      {"set_allow_gmcp", "id u32; allowed boolean"},
      {"set_comm_in_main", "id u32; enabled boolean"},
      {"reconfigure", "id u32; config record; worldId text; username optional text"},
      {"set_world_password", "worldId text; password optional text"},
      {"has_world_password", "worldId text"},
      {"load_settings", "application"},
      {"save_settings", "application; settings json"},
      {"load_triggers", "application"},
      {"save_triggers", "application; triggers json"},
      {"load_map", "application; world text; character text"},
      {"save_map", "application; world text; character text; map json"},
      {"delete_map", "application; world text; character text"},
      {"read_sound", "path text"},
      {"fonts_dir", "application"},
      {"platform", ""},
      {"is_dev_build", ""},
      {"system_beep", ""},
      {"set_translucent", "calling window; enabled boolean"},
      {"close_chat_window", "application; calling window"},
      {"open_chat_window", "application; calling window; bounds record"},
      {"new_window", "application; width f64"},
      {"pick_sound", "application"},
      {"list_import", "application"},
      {"list_export", "application; data bytes; fileName text"},
      {"import_pick", "application"},
      {"export_all", "application; export json; fileName text"},
      {"rasterize", "managed glyphs; spec record; chars text"},
      {"font_metrics", "managed glyphs; spec record"},
      {"font_families", "managed glyphs"},
  };
  for (const auto& [name, order] : orders) {
    const CommandDescriptor* command = find_command(name);
    ASSERT_NE(command, nullptr) << name;
    EXPECT_TRUE(command->has_handler()) << name;
    EXPECT_EQ(reading_order(*command), order) << name;
  }
  // system_beep runs the very handler of is_dev_build.
  EXPECT_EQ(find_command("system_beep")->run, find_command("is_dev_build")->run);
}

// Each of the 34 rows gives its answer shape, a set of Touches combined with |, and a doc text
// that is not empty.
TEST(CommandTable, EachCommandSaysWhatItAnswersAndWhatItReaches) {
  using enum AnswerShape;
  using enum Touches;
  const std::tuple<std::string_view, AnswerShape, Touches> rows[] = {
      {"connect", Number, Network | Keychain},
      {"disconnect", Null, Network},
      {"send_lines", Null, Network},
      {"set_allow_gmcp", Null, Network},
      {"set_comm_in_main", Null, Network},
      {"reconfigure", Null, Network | Keychain},
      {"set_world_password", Null, Keychain},
      {"has_world_password", Boolean, Keychain},
      {"load_settings", Json, Files},
      {"save_settings", Null, Files},
      {"load_triggers", Json, Files},
      {"save_triggers", Null, Files},
      {"load_map", Json, Files},
      {"save_map", Null, Files},
      {"delete_map", Null, Files},
      {"read_sound", Bytes, Files},
      {"fonts_dir", Text, Files},
      {"platform", Text, Nothing},
      {"is_dev_build", Boolean, Nothing},
      {"system_beep", Boolean, Nothing},
      {"set_translucent", Null, Nothing},
      {"close_chat_window", Null, Nothing},
      {"open_chat_window", Null, Nothing},
      {"new_window", Null, Nothing},
      {"pick_sound", TextOrNull, Nothing},
      {"list_import", Json, Files},
      {"list_export", TextOrNull, Files},
      {"import_pick", Json, Files},
      {"export_all", TextOrNull, Files},
      {"check_update", Json, Network},
      {"install_update", Never, Network | Files},
      {"rasterize", Json, Files},
      {"font_metrics", Json, Files},
      {"font_families", Json, Files},
  };
  for (const auto& [name, answer, reaches] : rows) {
    const CommandDescriptor* command = find_command(name);
    ASSERT_NE(command, nullptr) << name;
    EXPECT_EQ(command->summary.answer, answer) << name;
    EXPECT_EQ(command->summary.touches, reaches) << name;
    EXPECT_FALSE(command->summary.doc.empty()) << name;
  }
  // The names the access policy is given are the table's, in its order.
  const auto table = command_table();
  // command_names() must list the same names in the same order as the table.
  ASSERT_EQ(command_names().size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(command_names()[i], table[i].name);
}

// Names are matched exactly, so a change of case, a space, a prefix, an empty name or a trailing
// newline all miss. A miss returns false and answers nothing, and the bridge counts the call as
// released without an answer.
TEST(Dispatch, NamesMatchByteForByteAndUnknownNamesAreReleasedUnanswered) {
  for (std::string name :
       {"Platform", "platform ", " platform", "plat", "conn", "", "PLATFORM", "platform\n"}) {
    FakeBridge bridge;
    EXPECT_FALSE(dispatch_command(bridge.call(name))) << name;
    EXPECT_TRUE(bridge.recorder->answers().empty()) << name;
    EXPECT_EQ(bridge.recorder->unanswered(), 1) << name;
  }
}

// A table row without a handler behaves like an unknown name.
TEST(Dispatch, RowsWithoutHandlerAnswerAsUnknown) {
  for (const auto& command : command_table()) {
    if (command.has_handler()) continue;
    FakeBridge bridge;
    EXPECT_FALSE(dispatch_command(bridge.call(std::string(command.name)))) << command.name;
    EXPECT_TRUE(bridge.recorder->answers().empty());
  }
}

// AtOnce commands answer before dispatch_command returns. Payload content a command declares no
// parameter for is ignored, even an array. A missing key or a wrong type answers with a text
// naming the key and the command.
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

// The window check comes first; otherwise the empty payload would fail for the missing enabled
// key.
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

// The thread-mode test sets this to its own thread, so handlers can report whether they ran there.
std::thread::id g_caller_thread;

CommandAnswer thread_and_width_command(double width) {
  bool same_thread = std::this_thread::get_id() == g_caller_thread;
  return CommandAnswer::json(JsonValue{{"width", width}, {"same", same_thread}});
}

// run_blocking runs the lambda away from the caller and resumes the coroutine with its result. The
// text is moved into the lambda, so the lambda owns it across the suspension.
asio::awaitable<CommandAnswer> doubled_after_blocking_command(std::string text) {
  auto twice = [t = std::move(text)] { return t + t; };
  std::string doubled = co_await run_blocking(std::move(twice));
  co_return CommandAnswer::json(doubled);
}

CommandAnswer caller_thread_command() {
  return CommandAnswer::json(std::this_thread::get_id() == g_caller_thread);
}

// Counts runs of ordered_command, so a test can show that a refused call never reached the
// handler.
int g_ordered_runs = 0;

CommandAnswer ordered_command(std::uint32_t id, const std::string& name,
                              const std::optional<std::string>& note) {
  ++g_ordered_runs;
  return CommandAnswer::json(
      JsonValue{{"id", id}, {"name", name}, {"note", note ? JsonValue(*note) : JsonValue()}});
}

// Each declare<handler, param...> binds a handler to parameters read in that order, matching its
// argument types. For ordered these are id as u32, name as text and note as optional text.
constexpr CommandDescriptor test_table[] = {
    {"at_once_here", RunMode::AtOnce, declare<caller_thread_command>},
    {"task_here", RunMode::Task, declare<caller_thread_command>},
    {"task_width", RunMode::Task, declare<thread_and_width_command, param::f64("width")>},
    {"task_async", RunMode::Task, declare<doubled_after_blocking_command, param::text("text")>},
    {"ordered", RunMode::AtOnce,
     declare<ordered_command, param::u32("id"), param::text("name"), param::optional_text("note")>},
};

// Arguments are read in declared order and the first refusal is the answer, so with every argument
// wrong only id's error is given. An absent note becomes null, but a note of the wrong type is
// still refused. The handler runs only when every argument passes.
TEST(Dispatch, DeclaredParametersArePulledInOrderAndTheFirstRefusalIsTheAnswer) {
  struct Case {
    const char* payload;
    CommandAnswer expected;
  };
  const std::string wrong_id = "invalid argument `id` of command `ordered`: ";
  const Case cases[] = {
      {"{\"id\":7,\"name\":\"a\"}", CommandAnswer::json_text("{\"id\":7,\"name\":\"a\",\"note\":null}")},
      {"{\"id\":7,\"name\":\"a\",\"note\":\"n\"}",
       CommandAnswer::json_text("{\"id\":7,\"name\":\"a\",\"note\":\"n\"}")},
      // Every argument is wrong: only the first is reported.
      {"{\"id\":-1,\"name\":2,\"note\":3}",
       CommandAnswer::error(wrong_id + "invalid value: integer `-1`, expected u32")},
      {"{\"name\":2}", CommandAnswer::error("command `ordered` is missing required key `id`")},
      {"{\"id\":1,\"note\":3}", CommandAnswer::error("command `ordered` is missing required key `name`")},
      {"{\"id\":1,\"name\":\"a\",\"note\":3}",
       CommandAnswer::error(
           "invalid argument `note` of command `ordered`: invalid type: integer `3`, expected a string")},
  };
  for (const auto& c : cases) {
    g_ordered_runs = 0;
    FakeBridge bridge;
    ASSERT_TRUE(dispatch_from(test_table, bridge.call("ordered", args(c.payload))));
    auto answers = bridge.recorder->answers();
    ASSERT_EQ(answers.size(), 1U) << c.payload;
    EXPECT_EQ(answers[0], c.expected) << c.payload << ": " << answers[0].text;
    EXPECT_EQ(g_ordered_runs, c.expected.kind == CommandAnswer::Kind::Error ? 0 : 1) << c.payload;
  }
}

// at_once_here answers true at once because it ran on this thread. The same handler run as a Task
// answers false, and that answer arrives later through wait_for_answer.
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

// A Task reads its arguments inside the task, so a missing key or a wrong type is also answered
// later, and still only once. The f64 width of 300 comes back as 300.0, and task_async turns "ab"
// into "abab" after awaiting its blocking step.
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

/*
 * Checks that page_command_module turns a table of command descriptors into module text, and that
 * it refuses doc text it cannot embed. The three rows cover three argument cases: no arguments,
 * bridge-supplied arguments mixed with one page key, and every page argument kind. Each row also
 * has its own answer shape and set of touched resources. The first test looks for fixed fragments
 * instead of comparing the whole text, so the order of sections outside those fragments is not
 * pinned.
 */
#include "app/dispatch/page_command_module.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorath {
namespace {

using namespace param;

// Only the signatures of these handlers matter here: each returns null, and the tests never
// dispatch them.
CommandAnswer answers_null() {
  return CommandAnswer::null();
}
CommandAnswer answers_for_window(ShellWindow, ApplicationHandle, bool) {
  return CommandAnswer::null();
}
CommandAnswer answers_for_call(std::uint32_t, const std::optional<std::string>&, std::vector<std::string>,
                               JsonValue, std::vector<std::uint8_t>) {
  return CommandAnswer::null();
}

// The keyed row lists every page argument kind. Its expected line shows how each one maps: u32
// becomes number, optional_text becomes an optional nullable string, texts and bytes become
// readonly arrays, and json becomes unknown.
constexpr CommandDescriptor table[] = {
    {"plain",
     RunMode::AtOnce,
     {AnswerShape::Text, Touches::Nothing, "Has no page arguments."},
     declare<answers_null>},
    {"window_call",
     RunMode::Task,
     {AnswerShape::Null, Touches::Files | Touches::Network, "The bridge supplies the window."},
     declare<answers_for_window, calling_window, application, boolean("enabled")>},
    {"keyed",
     RunMode::AtOnce,
     {AnswerShape::Bytes, Touches::Keychain, "Reads every page kind."},
     declare<answers_for_call, u32("id"), optional_text("note"), texts("lines"), json("value"),
             bytes("data")>},
};

// A plain substring search, so a fragment passes wherever it appears in the module.
bool holds(const std::string& module, std::string_view line) {
  return module.find(line) != std::string::npos;
}

TEST(PageCommandModule, WritesEachRowsArgumentsAnswerAndSummary) {
  const auto module = page_command_module(table);
  ASSERT_TRUE(module.has_value()) << module.error();
  const std::vector<std::string_view> lines{
      "  /** Has no page arguments. */\n  plain: Record<string, never>;\n",
      // The window and the application are the bridge's; only page keys are listed.
      "  window_call: { enabled: boolean };\n",
      "  keyed: { id: number; note?: string | null; lines: readonly string[]; value: unknown; data: readonly "
      "number[] };\n",
      "  plain: string;\n  window_call: null;\n  keyed: Uint8Array;\n",
      "export type BytesCommandName = \"keyed\";\n",
      "  plain: { runs: \"at once\", touches: [], doc: \"Has no page arguments.\" },\n",
      "  window_call: { runs: \"task\", touches: [\"files\", \"network\"], doc: \"The bridge supplies the "
      "window.\" },\n",
      "  keyed: { runs: \"at once\", touches: [\"keychain\"], doc: \"Reads every page kind.\" },\n",
  };
  // On a miss, the message prints both the fragment and the whole module, so the difference can be
  // seen.
  for (std::string_view line : lines) EXPECT_TRUE(holds(*module, line)) << line << "\nin:\n" << *module;
}

TEST(PageCommandModule, RefusesADocTextThatWouldBreakTheModule) {
  for (std::string_view doc :
       {"says \"hi\"", "ends a comment */ early", "a back\\slash", "two\nlines", "caf\xc3\xa9"}) {
    // Each bad doc goes into a copy of the first row, built as a one-row span. That is why the
    // error names plain. The cases are a quote, a comment end, a backslash, a newline and a
    // non-ASCII byte.
    CommandDescriptor row = table[0];
    row.summary.doc = doc;
    const auto module = page_command_module(std::span(&row, 1));
    ASSERT_FALSE(module.has_value()) << doc;
    EXPECT_EQ(module.error(),
              "the doc text of plain must be printable ASCII without quotes, backslashes or \"*/\"");
  }
}

} // namespace
} // namespace quorath

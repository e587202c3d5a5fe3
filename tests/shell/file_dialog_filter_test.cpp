#include <gtest/gtest.h>

#include "platform/gtk/gtk_file_dialogs.hpp"

namespace quorath {
namespace {

// Sound and list files come with upper-case names from other systems (BELL.WAV); the filter
// shows them too.
TEST(FileDialogFilter, ExtensionsMatchInAnyLetterCase) {
  struct Case {
    const char* extension;
    const char* pattern;
  };
  const Case cases[] = {
      {"wav", "*.[wW][aA][vV]"}, {"m4a", "*.[mM]4[aA]"}, {"", "*."}, {"mct", "*.[mM][cC][tT]"}};
  for (const Case& c : cases) EXPECT_EQ(case_insensitive_pattern(c.extension), c.pattern) << c.extension;
}

} // namespace
} // namespace quorath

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

TEST(FileDialogTitle, SaysWhatIsAsked) {
  struct Case {
    FileDialogKind kind;
    const char* filter;
    const char* title;
  };
  const Case cases[] = {
      {FileDialogKind::Open, "Triggers and aliases", "Choose a file of triggers and aliases"},
      {FileDialogKind::Save, "Triggers and aliases", "Save triggers and aliases as"},
      {FileDialogKind::Open, "Quorath Client settings", "Choose a file of Quorath Client settings"},
      {FileDialogKind::Save, "Quorath Client settings", "Save Quorath Client settings as"},
      {FileDialogKind::Open, "Sounds", "Choose a file of sounds"},
  };
  for (const Case& c : cases) {
    FileDialogRequest request;
    request.kind = c.kind;
    request.filter.name = c.filter;
    EXPECT_EQ(file_dialog_title(request), c.title) << c.filter;
  }
}

// A dialog opens in the home folder until a file is chosen; then dialogs of that kind of file
// open where it was.
TEST(FileDialogStartFolder, HomeFirstThenTheLastFolderOfTheSameFilter) {
  StartFolders folders("/home/ana");
  const FileFilter sounds{"Sounds", {"wav"}};
  const FileFilter lists{"Triggers and aliases", {"triggers"}};
  EXPECT_EQ(folders.folder_for(sounds), "/home/ana");
  folders.chosen(sounds, "/home/ana/music/bell.wav");
  EXPECT_EQ(folders.folder_for(sounds), "/home/ana/music");
  EXPECT_EQ(folders.folder_for(lists), "/home/ana");
}

} // namespace
} // namespace quorath

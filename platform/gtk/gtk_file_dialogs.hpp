#pragma once
// File dialogs of the desktop shell: GtkFileChooserNative, which uses the desktop portal where
// there is one and GTK's own dialog otherwise. The dialog is presented on the event-loop thread;
// the calling thread (one of the blocking pool) waits for the user's answer.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/dialogs/file_dialogs.hpp"

namespace quorath {

class GtkFileDialogs final : public FileDialogs {
 public:
  FileDialogResult show(const FileDialogRequest& request) override;
};

// The filter pattern of an extension, matching it in any letter case: "wav" -> "*.[wW][aA][vV]".
std::string case_insensitive_pattern(std::string_view extension);

// The dialog's title, saying what is asked: "Choose a file of sounds", "Save triggers and aliases as".
std::string file_dialog_title(const FileDialogRequest& request);

// Where a dialog opens: the folder of the last file chosen through a dialog of the same filter,
// else the user's home folder. Event-loop thread only.
class StartFolders {
 public:
  explicit StartFolders(std::filesystem::path home) : m_home(std::move(home)) {}
  const std::filesystem::path& folder_for(const FileFilter& filter) const;
  void chosen(const FileFilter& filter, const std::filesystem::path& file);

 private:
  std::filesystem::path m_home;
  std::map<std::string, std::filesystem::path> m_last;
};

} // namespace quorath

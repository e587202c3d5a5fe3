#pragma once
// File dialogs of the desktop shell: GtkFileChooserNative, which uses the desktop portal where
// there is one and GTK's own dialog otherwise. The dialog is presented on the event-loop thread;
// the calling thread (one of the blocking pool) waits for the user's answer.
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

} // namespace quorath

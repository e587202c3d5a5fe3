#pragma once
// Native file dialogs: an open-file or a save-file dialog with one named filter and, for saving,
// a default file name. A backend presents the dialog on the event-loop thread and keeps the
// calling thread waiting until the dialog closes, so it is called from a thread of the runtime's
// blocking pool, never from a runtime worker or the event loop.
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json_value.hpp"

namespace quorath {

enum class FileDialogKind { Open, Save };

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions; // without the dot, in the order shown
};

struct FileDialogRequest {
  FileDialogKind kind{FileDialogKind::Open};
  FileFilter filter;
  std::optional<std::string> default_name; // save dialogs only
  // The id of the page call that shows the dialog, where the backend gives calls ids (headless).
  JsonValue call_id;
};

// The chosen file, or none when the user cancelled; the error is the backend's text (for a
// location that is not a file path, or a dialog that could not be shown).
using FileDialogResult = std::expected<std::optional<std::filesystem::path>, std::string>;

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual FileDialogResult show(const FileDialogRequest& request) = 0;
};

// The managed state through which commands reach the application's dialog backend.
struct NativeDialogs {
  std::shared_ptr<FileDialogs> backend;
};

} // namespace quorath

#pragma once
// The file dialogs of headless mode: a dialog is one line on standard output naming the call
// that shows it, and its answer one line on standard input (docs/headless.md), so that tests
// choose the files. The pool thread that shows a dialog waits until its answer arrives or the
// input ends.
#include <condition_variable>
#include <expected>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "base/json_value.hpp"
#include "platform/dialogs/file_dialogs.hpp"

namespace quorath {

class HeadlessDialogs final : public FileDialogs {
 public:
  using WriteLine = std::function<void(const std::string&)>;
  explicit HeadlessDialogs(WriteLine write_line) : m_write_line(std::move(write_line)) {}

  // Writes {"dialog":N,"kind":...,"filter":{...},"defaultName":...} and waits for its answer.
  FileDialogResult show(const FileDialogRequest& request) override;
  // An input line holding `dialogAnswer`: answers the longest-waiting dialog of that call. The
  // error is the reason for the "invalid request: " answer; no dialog changes then.
  std::expected<void, std::string> answer(const JsonValue& line);
  // The end of input: every waiting dialog is cancelled, and so is every dialog shown later.
  void cancel_all();

 private:
  struct Waiter {
    std::string call; // the call's id in the compact layout
    std::optional<FileDialogResult> result;
  };

  WriteLine m_write_line;
  std::mutex m_mutex;
  std::condition_variable m_answered;
  std::list<std::shared_ptr<Waiter>> m_waiting; // in the order shown
  bool m_input_ended{false};
};

// The dialog's line on standard output, keys in the protocol's order.
std::string headless_dialog_line(const FileDialogRequest& request);

} // namespace quorath

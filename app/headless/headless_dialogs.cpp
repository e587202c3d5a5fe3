/*
 * Turns each file dialog into one output line and blocks the showing thread until answer or
 * cancel_all gives it a result. show registers a shared Waiter under the mutex, writes the line
 * while still holding it, then sleeps on the condition variable. answer parses an input line,
 * finds the earliest waiter with the same compact call id and hands it the result. cancel_all
 * marks the input ended and gives every waiter a cancelled result. The Waiter is shared, so its
 * result stays readable after answer removes it from the list.
 */
#include "app/headless/headless_dialogs.hpp"

#include <algorithm>

#include "platform/bridge/command_answer.hpp"

namespace quorath {

// The text is built by concatenation so the keys keep the protocol's order, and a missing default
// name is written as null. For example, an Open request of call 7 with filter "Worlds" and
// extension json gives
// {"dialog":7,"kind":"open","filter":{"name":"Worlds","extensions":["json"]},"defaultName":null}.
std::string headless_dialog_line(const FileDialogRequest& request) {
  JsonValue extensions = JsonValue::array();
  for (const std::string& extension : request.filter.extensions) extensions.push_back(extension);
  const JsonValue default_name = request.default_name ? JsonValue(*request.default_name) : JsonValue();
  return "{\"dialog\":" + write_compact_json(request.call_id) + ",\"kind\":\"" +
         (request.kind == FileDialogKind::Open ? "open" : "save") +
         "\",\"filter\":{\"name\":" + write_compact_json(JsonValue(request.filter.name)) +
         ",\"extensions\":" + write_compact_json(extensions) +
         "},\"defaultName\":" + write_compact_json(default_name) + "}";
}

FileDialogResult HeadlessDialogs::show(const FileDialogRequest& request) {
  auto waiter = std::make_shared<Waiter>(Waiter{write_compact_json(request.call_id), std::nullopt});
  std::unique_lock lock(m_mutex);
  // Once the input has ended, nothing would ever answer, so the dialog is cancelled at once and no
  // line is written.
  if (m_input_ended) return FileDialogResult(std::in_place);
  // Registered before the line is out, so that an answer cannot arrive for a dialog not yet known.
  m_waiting.push_back(waiter);
  m_write_line(headless_dialog_line(request));
  // The wait releases the mutex so that answer and cancel_all can run. The predicate makes a wake
  // from notify_all return only for the waiter that got its result.
  m_answered.wait(lock, [&] { return waiter->result.has_value(); });
  return std::move(*waiter->result);
}

std::expected<void, std::string> HeadlessDialogs::answer(const JsonValue& line) {
  const JsonValue& id = line["dialogAnswer"];
  if (!id.is_number_unsigned() && !id.is_number_integer())
    return std::unexpected(std::string("`dialogAnswer` must be an integer"));
  auto path = line.find("path");
  if (path == line.end() || !(path->is_string() || path->is_null()))
    return std::unexpected(std::string("`path` must be a text or null"));
  FileDialogResult result(std::in_place); // null: cancelled
  if (path->is_string()) {
    std::filesystem::path chosen(path->get<std::string>());
    // A relative path still answers the dialog, with an error result, rather than being refused as
    // an invalid request.
    if (chosen.is_absolute())
      result = std::move(chosen);
    else
      result = std::unexpected("the chosen location is not an absolute file path: " + chosen.string());
  }
  // Ids are matched as compact JSON text, so an integer id in the input matches the same number in
  // the request's call id.
  const std::string call = write_compact_json(id);
  std::lock_guard lock(m_mutex);
  auto waiting = std::ranges::find_if(m_waiting, [&](const auto& waiter) { return waiter->call == call; });
  // An unknown call, or one already answered, changes no dialog.
  if (waiting == m_waiting.end()) return std::unexpected("no dialog of call " + call + " is waiting");
  (*waiting)->result = std::move(result);
  m_waiting.erase(waiting);
  m_answered.notify_all();
  return {};
}

void HeadlessDialogs::cancel_all() {
  std::lock_guard lock(m_mutex);
  m_input_ended = true;
  for (const auto& waiter : m_waiting) waiter->result = FileDialogResult(std::in_place);
  m_waiting.clear();
  m_answered.notify_all();
}

} // namespace quorath

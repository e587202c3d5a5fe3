#pragma once
// The five file-dialog commands as runtime tasks, each given its arguments already pulled. Each
// shows exactly one native dialog on the blocking pool (the worker is not held meanwhile), then
// reads or writes the chosen file in place and answers: null when the user cancels, with
// nothing touched.
#include <asio/awaitable.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "base/json_value.hpp"
#include "platform/bridge/application_handle.hpp"
#include "platform/bridge/command_answer.hpp"

namespace quorath {

// The chosen sound file's path.
[[nodiscard]] asio::awaitable<CommandAnswer> pick_sound_command(ApplicationHandle app);
// The chosen trigger or alias list as ["<file name>",[bytes...]].
[[nodiscard]] asio::awaitable<CommandAnswer> list_import_command(ApplicationHandle app);
// Writes `data` to the chosen file; answers its path.
[[nodiscard]] asio::awaitable<CommandAnswer> list_export_command(ApplicationHandle app,
                                                                 std::vector<std::uint8_t> data,
                                                                 std::string file_name);
// The chosen settings export's JSON document.
[[nodiscard]] asio::awaitable<CommandAnswer> import_pick_command(ApplicationHandle app);
// Writes `document` with every stored map added to the chosen file; answers its path.
[[nodiscard]] asio::awaitable<CommandAnswer> export_all_command(ApplicationHandle app, JsonValue document,
                                                                std::string file_name);

} // namespace quorath

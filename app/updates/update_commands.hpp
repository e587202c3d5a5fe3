#pragma once
// check_update and install_update: a check keeps its offer in `Pending` and tells the page its
// version and notes; the install takes the offer out, downloads, verifies and installs it and
// restarts the program, or answers why it could not.
#include <asio/awaitable.hpp>

#include <memory>
#include <string_view>

#include "app/updates/pending.hpp"
#include "app/updates/update_checker.hpp"
#include "platform/bridge/application_handle.hpp"
#include "platform/bridge/command_answer.hpp"

namespace quorath {

inline constexpr std::string_view nothing_to_install_text = "no update to install";

// Null, {"version":...,"notes":...} or the facility's error text.
asio::awaitable<CommandAnswer> check_update_command(ApplicationHandle app, std::shared_ptr<Pending> pending,
                                                    std::shared_ptr<UpdateFacility> facility);
// An error text; on success the program restarts and the call is never answered.
asio::awaitable<CommandAnswer> install_update_command(ApplicationHandle app, std::shared_ptr<Pending> pending,
                                                      std::shared_ptr<UpdateFacility> facility);

} // namespace quorath

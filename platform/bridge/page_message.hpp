#pragma once
// One message from a page, the same for every backend and free of any toolkit: reading the
// envelope the page's bridge script posts, the access check, shell operations handed to whoever
// serves them, and commands handed to the dispatcher. A backend only carries the message text in
// and the answer out.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "platform/bridge/application_builder.hpp"
#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/command_call.hpp"

namespace quorath {

enum class PageMessageKind { Invoke, Shell };

struct PageMessage {
  PageMessageKind kind{PageMessageKind::Invoke};
  std::string name; // the command, or the shell operation
  CommandPayload payload;
};

// Reads {"kind":"invoke"|"shell","cmd":<name>} with "args" (the arguments as JSON text) or
// "bytes" (a raw payload as a byte list, see byte_list.hpp); neither gives an empty object. The
// error is the text the page is answered.
[[nodiscard]] std::expected<PageMessage, std::string> read_page_message(std::string_view text);

// What a backend routes page messages to.
struct PageRoutes {
  // Byte-exact checks of what page code may call; absent lets everything through.
  std::function<bool(std::string_view name)> allows_command;
  std::function<bool(std::string_view name)> allows_shell_operation;
  CommandHandler command_handler;
};

// The answer of a shell operation for the calling page (its plugins' first, then the shell's
// own); none when nobody serves the name.
using ShellOperationServer =
    std::function<std::optional<CommandAnswer>(std::string_view name, const JsonValue& args)>;

// Answers a shell operation, or its refusal, at once; hands a command call to the dispatcher.
// False when no command took the call: it was released unanswered, and the backend gives its
// not-found answer.
bool route_page_message(PageMessage message, const PageRoutes& routes, const ShellOperationServer& shell,
                        std::shared_ptr<CallerPage> caller, ApplicationHandle app, ReplyHandle reply);

// The members of the page-side form of an answer, without the braces: "ok":<json>,
// "err":"<text>" or "bytes":[<byte list>]. Each backend wraps them in its own object.
[[nodiscard]] std::string page_answer_members(const CommandAnswer& answer);

} // namespace quorath

/*
 * Turns the text a page posts into a PageMessage and routes it, either to a shell operation
 * answered at once or to the command handler. It also shapes an answer into the members the page
 * reads. read_page_message must succeed before route_page_message can be called.
 */
#include "platform/bridge/page_message.hpp"

#include "base/json_reader.hpp"
#include "platform/bridge/byte_list.hpp"

namespace quorath {
namespace {

constexpr const char* malformed_text = "malformed page call";

// A member counts only when it is present and a string; any other type is treated as absent, so a
// numeric "args" leaves the empty-object payload rather than being refused.
const JsonValue* string_member(const JsonValue& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? &*found : nullptr;
}

CommandAnswer shell_operation_answer(const PageMessage& message, const PageRoutes& routes,
                                     const ShellOperationServer& shell) {
  // The allow check runs before the server, so a refused name never reaches the shell; with no
  // check set, every name passes.
  if (routes.allows_shell_operation && !routes.allows_shell_operation(message.name))
    return CommandAnswer::error("operation " + message.name + " is not allowed for the page");
  // A raw payload has no keys: the operation sees an empty object.
  static const JsonValue no_args = JsonValue::object();
  const JsonValue* args = std::get_if<JsonValue>(&message.payload);
  if (shell) {
    if (auto answer = shell(message.name, args ? *args : no_args)) return std::move(*answer);
  }
  return CommandAnswer::error("operation " + message.name + " is not available in this shell");
}

} // namespace

std::expected<PageMessage, std::string> read_page_message(std::string_view text) {
  // Unparsable text becomes a null value, which the object check refuses with the same malformed
  // text as a wrong shape.
  const JsonValue call = read_json(text).value_or(JsonValue());
  if (!call.is_object()) return std::unexpected(std::string(malformed_text));
  const JsonValue* kind = string_member(call, "kind");
  const JsonValue* name = string_member(call, "cmd");
  if (!kind || !name) return std::unexpected(std::string(malformed_text));

  PageMessage message{PageMessageKind::Invoke, name->get<std::string>(), JsonValue::object()};
  // "bytes" wins when both members are present; an unreadable byte list is refused even if "args"
  // would have parsed.
  if (const auto bytes = call.find("bytes"); bytes != call.end()) {
    auto decoded = read_byte_list(*bytes);
    if (!decoded) return std::unexpected("the bytes of " + message.name + " are not a list of byte values");
    message.payload = std::move(*decoded);
  } else if (const JsonValue* args = string_member(call, "args")) {
    // One level more than a stored document may have: the arguments object that holds it.
    auto parsed = read_json(args->get_ref<const std::string&>(), max_json_depth + 1);
    if (!parsed) return std::unexpected("the arguments of " + message.name + " are not JSON");
    message.payload = std::move(*parsed);
  }

  // The kind is checked only after the payload, so a bad payload is reported before an unknown
  // kind.
  if (*kind == "shell")
    message.kind = PageMessageKind::Shell;
  else if (*kind != "invoke")
    return std::unexpected(std::string(malformed_text));
  return message;
}

bool route_page_message(PageMessage message, const PageRoutes& routes, const ShellOperationServer& shell,
                        std::shared_ptr<CallerPage> caller, ApplicationHandle app, ReplyHandle reply) {
  if (message.kind == PageMessageKind::Shell) {
    reply.answer(shell_operation_answer(message, routes, shell));
    return true;
  }
  // Names outside the program's own commands never reach the dispatcher.
  if ((routes.allows_command && !routes.allows_command(message.name)) || !routes.command_handler)
    return false;
  CommandCall call{std::move(message.name), std::move(message.payload), std::move(caller), std::move(app),
                   std::move(reply)};
  return routes.command_handler(std::move(call));
}

std::string page_answer_members(const CommandAnswer& answer) {
  switch (answer.kind) {
    case CommandAnswer::Kind::Json:
      return "\"ok\":" + answer.text;
    case CommandAnswer::Kind::Bytes: {
      std::string members = "\"bytes\":";
      append_byte_list(members, answer.bytes);
      return members;
    }
    case CommandAnswer::Kind::Error:
    case CommandAnswer::Kind::None:
      break;
  }
  // Error and None both end here; the text is written as a JSON string, so quotes and control
  // characters in it stay escaped.
  return "\"err\":" + write_compact_json(JsonValue(answer.text));
}

} // namespace quorath

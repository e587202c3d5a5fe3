#include "app/dispatch/page_command_module.hpp"

#include <algorithm>
#include <string_view>

namespace quorath {
namespace {

constexpr std::string_view header =
    R"(// The page's command list, written from the native command table (app/dispatch/command_table.cpp)
// by write_page_commands: do not edit it by hand. After changing the table, write it anew with
//   cmake --build --preset release --target page_commands
// A test of the build fails while this file and the table differ.

/** What a command reaches outside the program besides the page. */
export type Touches = "files" | "keychain" | "network";

export interface CommandInfo {
  /** "at once": answered in call order with the other such commands; "task": answered when done. */
  readonly runs: "at once" | "task";
  readonly touches: readonly Touches[];
  readonly doc: string;
}
)";

constexpr std::string_view footer = R"(
export type CommandName = keyof CommandArguments;
/** The commands that answer JSON: call them with `invoke`. */
export type JsonCommandName = Exclude<CommandName, BytesCommandName>;
/** A call's arguments after its name: none for a command without page arguments. */
export type ArgumentsOf<C extends CommandName> = {} extends CommandArguments[C]
  ? [args?: CommandArguments[C]]
  : [args: CommandArguments[C]];
)";

// The TypeScript type of an argument the page passes; empty for those the bridge supplies.
std::string_view argument_type(ParameterKind kind) {
  switch (kind) {
    case ParameterKind::Text:
    case ParameterKind::OptionalText:
    case ParameterKind::PageChannel:
      return "string";
    case ParameterKind::Texts:
      return "readonly string[]";
    case ParameterKind::U16:
    case ParameterKind::U32:
    case ParameterKind::F64:
      return "number";
    case ParameterKind::Boolean:
      return "boolean";
    case ParameterKind::Json:
      return "unknown";
    case ParameterKind::Bytes:
      return "readonly number[]";
    case ParameterKind::Record:
      // An object or an array of the values in field order; its own parser checks the fields.
      return "object";
    case ParameterKind::CallingWindow:
    case ParameterKind::Application:
    case ParameterKind::ManagedState:
      break;
  }
  return {};
}

std::string_view answer_type(AnswerShape answer) {
  switch (answer) {
    case AnswerShape::Null:
      return "null";
    case AnswerShape::Boolean:
      return "boolean";
    case AnswerShape::Number:
      return "number";
    case AnswerShape::Text:
      return "string";
    case AnswerShape::TextOrNull:
      return "string | null";
    case AnswerShape::Json:
      return "unknown";
    case AnswerShape::Bytes:
      return "Uint8Array";
    case AnswerShape::Never:
      return "never";
  }
  return "unknown";
}

std::string arguments_type(const CommandDescriptor& command) {
  std::string fields;
  for (const ParameterDesc& parameter : command.parameters) {
    const std::string_view type = argument_type(parameter.kind);
    if (type.empty()) continue;
    if (!fields.empty()) fields += "; ";
    fields += parameter.key;
    // A missing key and null both give none.
    fields += parameter.kind == ParameterKind::OptionalText ? "?: string | null" : ": " + std::string(type);
  }
  return fields.empty() ? "Record<string, never>" : "{ " + fields + " }";
}

std::string touches_list(Touches set) {
  std::string list;
  for (const auto& [flag, name] :
       {std::pair{Touches::Files, "\"files\""}, std::pair{Touches::Keychain, "\"keychain\""},
        std::pair{Touches::Network, "\"network\""}}) {
    if (!touches(set, flag)) continue;
    if (!list.empty()) list += ", ";
    list += name;
  }
  return "[" + list + "]";
}

// Those that answer raw bytes, which the page calls with invokeBytes, not invoke.
std::string bytes_commands(std::span<const CommandDescriptor> table) {
  std::string names;
  for (const CommandDescriptor& command : table) {
    if (command.summary.answer != AnswerShape::Bytes) continue;
    if (!names.empty()) names += " | ";
    names += "\"" + std::string(command.name) + "\"";
  }
  return "/** The commands that answer raw bytes: call them with `invokeBytes`. */\nexport type "
         "BytesCommandName = " +
         (names.empty() ? std::string("never") : names) + ";\n";
}

bool fits_in_quotes_and_comments(std::string_view doc) {
  const bool printable =
      std::ranges::all_of(doc, [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
  return printable && doc.find("*/") == std::string_view::npos;
}

} // namespace

std::expected<std::string, std::string> page_command_module(std::span<const CommandDescriptor> table) {
  std::string arguments =
      "\n/** The arguments the page passes to each command, by key. */\nexport interface CommandArguments "
      "{\n";
  std::string answers =
      "\n/** What each command answers when it succeeds (an error text rejects the call instead). `unknown`: "
      "read\n"
      " * it with its own checked reader. */\nexport interface CommandAnswers {\n";
  std::string infos = "\nexport const COMMANDS: { readonly [C in CommandName]: CommandInfo } = {\n";
  for (const CommandDescriptor& command : table) {
    const std::string_view doc = command.summary.doc;
    if (!fits_in_quotes_and_comments(doc))
      return std::unexpected("the doc text of " + std::string(command.name) +
                             " must be printable ASCII without quotes, backslashes or \"*/\"");
    const std::string name(command.name);
    arguments += "  /** " + std::string(doc) + " */\n  " + name + ": " + arguments_type(command) + ";\n";
    answers += "  " + name + ": " + std::string(answer_type(command.summary.answer)) + ";\n";
    infos += "  " + name + ": { runs: \"" + (command.mode == RunMode::Task ? "task" : "at once") +
             "\", touches: " + touches_list(command.summary.touches) + ", doc: \"" + std::string(doc) +
             "\" },\n";
  }
  return std::string(header) + arguments + "}\n" + answers + "}\n" + std::string(footer) +
         bytes_commands(table) + infos + "};\n";
}

} // namespace quorath

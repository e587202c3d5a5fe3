#pragma once
// One command of the table: its name, whether it runs at once (on the thread that delivers page
// calls, answered before the dispatcher returns or by the blocking work it leaves on a lane) or
// as a task on the runtime, its declared
// parameters and its handler. The handler never reads the call: `declare` pulls the parameters in
// their declared order, stops at the first one that cannot be read (whose refusal is the answer)
// and hands the handler the typed values.
#include <asio/awaitable.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/dispatch/later_answer.hpp"
#include "platform/bridge/argument_reader.hpp"
#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/command_call.hpp"
#include "platform/bridge/parameter_desc.hpp"

namespace quorath {

enum class RunMode { AtOnce, Task };

// What a command reaches outside the program besides the page: files (the user-data files, fonts,
// files chosen in a dialog), the keychain, the network. Flags, combined with `|`.
enum class Touches : std::uint8_t { Nothing = 0, Files = 1, Keychain = 2, Network = 4 };

constexpr Touches operator|(Touches a, Touches b) {
  return static_cast<Touches>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool touches(Touches set, Touches one) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(one)) != 0;
}

// What a command answers when it succeeds; an error text may always come instead.
enum class AnswerShape {
  Null,
  Boolean,
  Number,
  Text,
  TextOrNull,
  Json,  // any JSON value; its own reader on the page knows its layout
  Bytes, // raw bytes, not JSON
  Never, // success leaves the call unanswered
};

// What the page is told of a command besides its parameters.
struct CommandSummary {
  AnswerShape answer{AnswerShape::Json};
  Touches touches{Touches::Nothing};
  std::string_view doc; // one or two sentences, for the page's command list
};

// Runs to completion where it is called: at once, or on a runtime worker for a task row.
using SyncCommand = CommandAnswer (*)(const CommandCall& call);
// A task that awaits what it needs (a reply slot, the blocking pool) without holding a worker.
using AsyncCommand = asio::awaitable<CommandAnswer> (*)(const CommandCall& call);
// Pulls its arguments at once and leaves the rest to its lane: the blocking work, or the
// refusal of an argument, which so keeps its place among the lane's answers.
using LaterCommand = LaterAnswer (*)(const CommandCall& call);
// The lane of a command that runs at once but must not hold the thread that delivers page calls.
using LaneOf = SerialLane& (*)();

// What `declare` makes of a handler and its parameters.
struct DeclaredHandler {
  SyncCommand run{nullptr};
  AsyncCommand run_async{nullptr};
  LaterCommand run_later{nullptr};
  std::span<const ParameterDesc> parameters;
};

namespace detail {

template <typename T>
struct IsAwaitable : std::false_type {};
template <typename T>
struct IsAwaitable<asio::awaitable<T>> : std::true_type {};

// Pulls every parameter in order; the first refusal ends the reading.
template <auto... Params>
std::expected<std::tuple<typename decltype(Params)::value_type...>, std::string> pull_parameters(
    const CommandCall& call) {
  const ArgumentReader args(call);
  std::tuple<std::optional<typename decltype(Params)::value_type>...> pulled;
  std::optional<std::string> refusal;
  auto pull_one = [&](const auto& param, auto& slot) {
    if (refusal) return;
    auto value = param.pull(args);
    if (value)
      slot.emplace(std::move(*value));
    else
      refusal = std::move(value.error());
  };
  std::apply([&](auto&... slots) { (pull_one(Params, slots), ...); }, pulled);
  if (refusal) return std::unexpected(std::move(*refusal));
  return std::apply([](auto&... slots) { return std::tuple{std::move(*slots)...}; }, pulled);
}

template <auto Handler, auto... Params>
struct Declared {
  using Values = std::tuple<typename decltype(Params)::value_type...>;
  static_assert(std::is_invocable_v<decltype(Handler), typename decltype(Params)::value_type...>,
                "the handler's parameters must take the declared kinds, in the declared order");
  using Result = std::invoke_result_t<decltype(Handler), typename decltype(Params)::value_type...>;
  static constexpr bool awaits = IsAwaitable<Result>::value;

  static constexpr std::array<ParameterDesc, sizeof...(Params)> parameters{Params.desc()...};

  static CommandAnswer run(const CommandCall& call) {
    auto values = pull_parameters<Params...>(call);
    if (!values) return CommandAnswer::error(std::move(values.error()));
    return std::apply(Handler, std::move(*values));
  }

  static asio::awaitable<CommandAnswer> run_async(const CommandCall& call) {
    auto values = pull_parameters<Params...>(call);
    if (!values) co_return CommandAnswer::error(std::move(values.error()));
    // Not a conditional expression nor a direct co_return of the await: g++ 12 destroys the
    // awaited result twice in those forms.
    CommandAnswer answer = co_await std::apply(Handler, std::move(*values));
    co_return answer;
  }

  static constexpr DeclaredHandler handler() {
    if constexpr (awaits)
      return {nullptr, &run_async, nullptr, parameters};
    else
      return {&run, nullptr, nullptr, parameters};
  }
};

template <LaneOf Lane, auto Handler, auto... Params>
struct DeclaredOnLane {
  using Base = Declared<Handler, Params...>;
  static_assert(std::is_same_v<typename Base::Result, CommandAnswer>,
                "a lane's work answers when it has run");

  static LaterAnswer run_later(const CommandCall& call) {
    auto values = pull_parameters<Params...>(call);
    if (!values)
      return {&Lane(), [refusal = std::move(values.error())]() mutable {
                return CommandAnswer::error(std::move(refusal));
              }};
    return {&Lane(),
            [values = std::move(*values)]() mutable { return std::apply(Handler, std::move(values)); }};
  }

  static constexpr DeclaredHandler handler() { return {nullptr, nullptr, &run_later, Base::parameters}; }
};

} // namespace detail

// The handler of a command row: `Handler` takes the values of `Params` in order and answers a
// CommandAnswer, or an asio::awaitable<CommandAnswer> for a task that awaits.
template <auto Handler, auto... Params>
inline constexpr DeclaredHandler declare = detail::Declared<Handler, Params...>::handler();
// A command that runs at once whose arguments are pulled where the call is delivered and whose
// handler runs on `Lane`, behind every call of that lane that came before it; so does the
// answer to an argument that cannot be read.
template <LaneOf Lane, auto Handler, auto... Params>
inline constexpr DeclaredHandler declare_on_lane =
    detail::DeclaredOnLane<Lane, Handler, Params...>::handler();

struct CommandDescriptor {
  std::string_view name;
  RunMode mode;
  CommandSummary summary;
  SyncCommand run{nullptr};
  AsyncCommand run_async{nullptr}; // task rows only
  LaterCommand run_later{nullptr}; // rows that run at once only
  std::span<const ParameterDesc> parameters;

  // A row whose handler is not built yet: it answers as an unknown command.
  constexpr CommandDescriptor(std::string_view command_name, RunMode run_mode)
      : name(command_name), mode(run_mode) {}

  consteval CommandDescriptor(std::string_view command_name, RunMode run_mode, DeclaredHandler handler)
      : CommandDescriptor(command_name, run_mode, CommandSummary{}, handler) {}

  consteval CommandDescriptor(std::string_view command_name, RunMode run_mode, CommandSummary about,
                              DeclaredHandler handler)
      : name(command_name),
        mode(run_mode),
        summary(about),
        run(handler.run),
        run_async(handler.run_async),
        run_later(handler.run_later),
        parameters(handler.parameters) {
    if (mode == RunMode::AtOnce && run_async) throw "a command that runs at once cannot await";
    if (mode == RunMode::Task && run_later) throw "a task awaits its blocking work instead";
  }

  bool has_handler() const { return run != nullptr || run_async != nullptr || run_later != nullptr; }
};

} // namespace quorath

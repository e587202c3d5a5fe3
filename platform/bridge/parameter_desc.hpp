#pragma once
// The parameters a command declares, each once: its key (or, for managed state, the name used in
// the refusal text) and its kind. A declaration is a value usable as a template argument, so a
// command's whole reading order is known at compile time; `pull` reads one parameter with the
// bridge's ArgumentReader and gives the typed value or the bridge's refusal text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json_value.hpp"
#include "platform/bridge/argument_reader.hpp"

namespace quorath {

enum class ParameterKind {
  Text,
  OptionalText,
  Texts,
  U16,
  U32,
  F64,
  Boolean,
  Json,
  Bytes,
  PageChannel,
  Record,
  CallingWindow,
  Application,
  ManagedState,
};

// One entry of a command's reading order, as tests and listings see it.
struct ParameterDesc {
  std::string_view key; // empty for the calling window and the application
  ParameterKind kind;

  bool operator==(const ParameterDesc&) const = default;
};

// A key held by value, so that a parameter declaration can be a template argument.
struct ParameterKey {
  static constexpr std::size_t capacity = 31;

  char text[capacity + 1]{};
  std::size_t size{0};

  consteval ParameterKey(const char* key) {
    while (key[size] != '\0') {
      if (size == capacity) throw "parameter key longer than ParameterKey::capacity";
      text[size] = key[size];
      ++size;
    }
  }

  constexpr std::string_view view() const { return {text, size}; }
};

// A parameter read from the page's JSON by key with one of ArgumentReader's readers.
template <typename T, ArgResult<T> (ArgumentReader::*Read)(std::string_view) const, ParameterKind Kind>
struct KeyedParameter {
  using value_type = T;
  ParameterKey key;

  constexpr ParameterDesc desc() const { return {key.view(), Kind}; }
  ArgResult<T> pull(const ArgumentReader& args) const { return (args.*Read)(key.view()); }
};

// A record (SessionConfig, FontSpec, ChatBounds) read by its own parser, whose error text the
// bridge wraps in its wrong-value text.
template <auto Parse>
struct RecordParameter {
  using value_type = typename std::invoke_result_t<decltype(Parse), const JsonValue&>::value_type;
  ParameterKey key;

  constexpr ParameterDesc desc() const { return {key.view(), ParameterKind::Record}; }
  ArgResult<value_type> pull(const ArgumentReader& args) const { return args.record(key.view(), Parse); }
};

struct CallingWindowParameter {
  using value_type = ShellWindow;

  constexpr ParameterDesc desc() const { return {{}, ParameterKind::CallingWindow}; }
  ArgResult<ShellWindow> pull(const ArgumentReader& args) const { return args.calling_window(); }
};

struct ApplicationParameter {
  using value_type = ApplicationHandle;

  constexpr ParameterDesc desc() const { return {{}, ParameterKind::Application}; }
  ArgResult<ApplicationHandle> pull(const ArgumentReader& args) const { return args.application(); }
};

template <typename T>
struct ManagedParameter {
  using value_type = std::shared_ptr<T>;
  ParameterKey name;

  constexpr ParameterDesc desc() const { return {name.view(), ParameterKind::ManagedState}; }
  ArgResult<std::shared_ptr<T>> pull(const ArgumentReader& args) const {
    return args.managed<T>(name.view());
  }
};

// The declarations, one per kind of the command table.
namespace param {

consteval auto text(ParameterKey key) {
  return KeyedParameter<std::string, &ArgumentReader::text, ParameterKind::Text>{key};
}
consteval auto optional_text(ParameterKey key) {
  return KeyedParameter<std::optional<std::string>, &ArgumentReader::optional_text,
                        ParameterKind::OptionalText>{key};
}
consteval auto texts(ParameterKey key) {
  return KeyedParameter<std::vector<std::string>, &ArgumentReader::texts, ParameterKind::Texts>{key};
}
consteval auto u16(ParameterKey key) {
  return KeyedParameter<std::uint16_t, &ArgumentReader::u16, ParameterKind::U16>{key};
}
consteval auto u32(ParameterKey key) {
  return KeyedParameter<std::uint32_t, &ArgumentReader::u32, ParameterKind::U32>{key};
}
consteval auto f64(ParameterKey key) {
  return KeyedParameter<double, &ArgumentReader::f64, ParameterKind::F64>{key};
}
consteval auto boolean(ParameterKey key) {
  return KeyedParameter<bool, &ArgumentReader::boolean, ParameterKind::Boolean>{key};
}
consteval auto json(ParameterKey key) {
  return KeyedParameter<JsonValue, &ArgumentReader::json, ParameterKind::Json>{key};
}
consteval auto bytes(ParameterKey key) {
  return KeyedParameter<std::vector<std::uint8_t>, &ArgumentReader::bytes, ParameterKind::Bytes>{key};
}
consteval auto page_channel(ParameterKey key) {
  return KeyedParameter<UiEventChannel, &ArgumentReader::channel, ParameterKind::PageChannel>{key};
}
template <auto Parse>
consteval auto record(ParameterKey key) {
  return RecordParameter<Parse>{key};
}
template <typename T>
consteval auto managed(ParameterKey name) {
  return ManagedParameter<T>{name};
}
inline constexpr CallingWindowParameter calling_window{};
inline constexpr ApplicationParameter application{};

} // namespace param

} // namespace quorath

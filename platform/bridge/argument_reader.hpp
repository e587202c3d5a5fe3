#pragma once
// Pulls a command's arguments one at a time by key and kind. Every refusal is the bridge's error
// text, which names the command and, where there is one, the key; the command answers it as is.
// A JSON payload that is not an object has no keys; a raw-bytes payload refuses every key.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "platform/bridge/command_call.hpp"

namespace quorath {

template <typename T>
using ArgResult = std::expected<T, std::string>;

class ArgumentReader {
 public:
  explicit ArgumentReader(const CommandCall& call) : m_call(call) {}

  ArgResult<std::string> text(std::string_view key) const;
  // Null or a missing key give none.
  ArgResult<std::optional<std::string>> optional_text(std::string_view key) const;
  ArgResult<std::vector<std::string>> texts(std::string_view key) const;
  // Whole numbers written without fraction or exponent, in range.
  ArgResult<std::uint16_t> u16(std::string_view key) const;
  ArgResult<std::uint32_t> u32(std::string_view key) const;
  ArgResult<double> f64(std::string_view key) const;
  ArgResult<bool> boolean(std::string_view key) const;
  ArgResult<JsonValue> json(std::string_view key) const;
  ArgResult<std::vector<std::uint8_t>> bytes(std::string_view key) const;
  // A "channel:<id>" text naming a channel the page created.
  ArgResult<UiEventChannel> channel(std::string_view key) const;

  // A record read by its own parser (SessionConfig, FontSpec, ChatBounds): `parse` takes the
  // JSON value and gives std::expected<T, std::string> with the JSON reader's text.
  template <typename Parse>
  auto record(std::string_view key, Parse parse) const
      -> ArgResult<typename std::invoke_result_t<Parse, const JsonValue&>::value_type> {
    auto found = value(key);
    if (!found) return std::unexpected(std::move(found.error()));
    auto parsed = parse(**found);
    if (!parsed) return std::unexpected(invalid_argument(key, parsed.error()));
    return std::move(*parsed);
  }

  // The calling window; refused when that window holds another page besides the caller.
  ArgResult<ShellWindow> calling_window() const;
  const ApplicationHandle& application() const { return m_call.app; }
  // The managed state of type T; `name` is the parameter's name in the refusal text.
  template <typename T>
  ArgResult<std::shared_ptr<T>> managed(std::string_view name) const {
    if (auto state = m_call.app.state().get<T>()) return state;
    return std::unexpected(unmanaged_state(name));
  }

  const std::string& command() const { return m_call.name; }

 private:
  // The value under `key`: refused when missing or when the payload is raw bytes.
  ArgResult<const JsonValue*> value(std::string_view key) const;
  std::string invalid_argument(std::string_view key, std::string_view reason) const;
  std::string unmanaged_state(std::string_view name) const;

  const CommandCall& m_call;
};

} // namespace quorath

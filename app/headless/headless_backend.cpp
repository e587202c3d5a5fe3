#include "app/headless/headless_backend.hpp"

#include <fcntl.h>
#include <sys/uio.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <istream>
#include <mutex>
#include <span>
#include <string_view>

#include "base/json_reader.hpp"
#include "platform/bridge/answer_order.hpp"
#include "platform/bridge/base64.hpp"
#include "app/headless/headless_dialogs.hpp"
#include "app/headless/headless_shell.hpp"
#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/page_message.hpp"

namespace quorath {

namespace {

constexpr int output_pipe_size = 1 << 20;

// Writes whole lines, one writer at a time: answers come from the input thread and from the
// runtime's workers, channel messages from connection tasks.
class LineWriter {
 public:
  explicit LineWriter(int output) : m_output(output) {}
  void write(const std::string& line) { write_pieces({line}); }
  // Writes the pieces and the line end with one system call, without joining them first: a
  // channel message can be megabytes, and copying it into a fresh line would double the memory
  // it takes. A reader that has gone away loses the line; the program carries on.
  void write_pieces(std::initializer_list<std::string_view> pieces) {
    static char line_end = '\n';
    std::array<iovec, 8> parts{};
    if (pieces.size() >= parts.size()) {
      std::string line;
      for (std::string_view piece : pieces) line += piece;
      write_pieces({line});
      return;
    }
    std::size_t count = 0;
    for (std::string_view piece : pieces) parts[count++] = {const_cast<char*>(piece.data()), piece.size()};
    parts[count++] = {&line_end, 1};
    std::lock_guard lock(m_mutex);
    write_all(std::span(parts).first(count));
  }

 private:
  // writev may take part of the line: the rest is written from where it stopped.
  void write_all(std::span<iovec> parts) {
    while (!parts.empty()) {
      const ssize_t written = ::writev(m_output, parts.data(), static_cast<int>(parts.size()));
      if (written < 0) {
        if (errno == EINTR) continue;
        return;
      }
      auto left = static_cast<std::size_t>(written);
      while (!parts.empty() && left >= parts.front().iov_len) {
        left -= parts.front().iov_len;
        parts = parts.subspan(1);
      }
      if (!parts.empty()) {
        parts.front().iov_base = static_cast<char*>(parts.front().iov_base) + left;
        parts.front().iov_len -= left;
      }
    }
  }

  std::mutex m_mutex;
  int m_output;
};

// Counts calls not yet answered and channels not yet released; the end of input waits for both.
class Outstanding {
 public:
  void add() {
    std::lock_guard lock(m_mutex);
    ++m_count;
  }
  void done() {
    std::lock_guard lock(m_mutex);
    if (--m_count == 0) m_idle.notify_all();
  }
  void wait_idle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_count == 0; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_idle;
  std::size_t m_count{0};
};

struct Backend {
  explicit Backend(int output) : writer(output) {}
  LineWriter writer;
  Outstanding outstanding;
};

std::string id_text(const JsonValue& id) {
  return write_compact_json(id);
}

void write_error(Backend& backend, const JsonValue& id, std::string_view text) {
  backend.writer.write("{\"id\":" + id_text(id) + ",\"err\":" + write_compact_json(std::string(text)) + "}");
}

class HeadlessReply final : public ReplySink {
 public:
  HeadlessReply(std::shared_ptr<Backend> backend, JsonValue id)
      : m_backend(std::move(backend)), m_id(std::move(id)) {
    m_backend->outstanding.add();
  }

  void deliver(CommandAnswer answer) override {
    if (answer.kind != CommandAnswer::Kind::None)
      m_backend->writer.write("{\"id\":" + id_text(m_id) + "," + page_answer_members(answer) + "}");
    m_backend->outstanding.done();
  }

  void released_unanswered() override { m_backend->outstanding.done(); }

 private:
  std::shared_ptr<Backend> m_backend;
  JsonValue m_id;
};

class HeadlessChannels final : public ChannelSink {
 public:
  explicit HeadlessChannels(std::shared_ptr<Backend> backend) : m_backend(std::move(backend)) {}

  bool deliver(std::uint64_t channel_id, std::uint64_t sequence, std::string_view json_text) override {
    const std::string prefix = "{\"channel\":" + std::to_string(channel_id) +
                               ",\"seq\":" + std::to_string(sequence) + ",\"message\":";
    m_backend->writer.write_pieces({prefix, json_text, "}"});
    return true;
  }

  void end(std::uint64_t channel_id) override {
    m_backend->writer.write("{\"channel\":" + std::to_string(channel_id) + ",\"end\":true}");
    m_backend->outstanding.done();
  }

 private:
  std::shared_ptr<Backend> m_backend;
};

class HeadlessCaller final : public CallerPage {
 public:
  HeadlessCaller(std::shared_ptr<HeadlessShell> shell, std::shared_ptr<Backend> backend)
      : m_shell(std::move(shell)),
        m_backend(std::move(backend)),
        m_channels(std::make_shared<HeadlessChannels>(m_backend)),
        m_label(headless_window_label) {}

  const std::string& label() const override { return m_label; }
  std::optional<ShellWindow> window() override { return ShellWindow(m_shell, m_label); }
  UiEventChannel channel(std::uint64_t id) override {
    m_backend->outstanding.add();
    return UiEventChannel(id, m_channels);
  }

 private:
  std::shared_ptr<HeadlessShell> m_shell;
  std::shared_ptr<Backend> m_backend;
  std::shared_ptr<HeadlessChannels> m_channels;
  std::string m_label;
};

struct Request {
  JsonValue id;
  std::string command;
  CommandPayload payload;
};

// One input line as a request, or the error text answered for it (with the id when known).
std::expected<Request, std::pair<JsonValue, std::string>> parse_request(const JsonValue& parsed) {
  JsonValue id = parsed.contains("id") ? parsed["id"] : JsonValue();
  if (!id.is_number_unsigned() && !id.is_number_integer())
    return std::unexpected(std::pair{std::move(id), std::string("invalid request: `id` must be an integer")});
  auto command = parsed.find("cmd");
  if (command == parsed.end() || !command->is_string())
    return std::unexpected(std::pair{std::move(id), std::string("invalid request: `cmd` must be a string")});
  auto args = parsed.find("args");
  auto bytes = parsed.find("bytes");
  if (args != parsed.end() && bytes != parsed.end())
    return std::unexpected(
        std::pair{std::move(id), std::string("invalid request: give `args` or `bytes`, not both")});
  Request request{id, command->get<std::string>(), JsonValue::object()};
  if (bytes != parsed.end()) {
    std::optional<RawBytes> raw;
    if (bytes->is_string()) raw = base64_decode(bytes->get_ref<const std::string&>());
    if (!raw)
      return std::unexpected(
          std::pair{std::move(id), std::string("invalid request: `bytes` must be base64 text")});
    request.payload = std::move(*raw);
  } else if (args != parsed.end()) {
    request.payload = *args;
  }
  return request;
}

} // namespace

int run_headless(ApplicationBuilder builder, std::string identifier, std::istream& input, int output) {
  // A message of a busy read is hundreds of kilobytes; a pipe of the default 64 KiB would make the
  // connection wait for the reader several times per message. A failure leaves the pipe as it is.
  (void)::fcntl(output, F_SETPIPE_SZ, output_pipe_size);
  auto backend = std::make_shared<Backend>(output);
  auto shell = std::make_shared<HeadlessShell>(std::move(identifier));
  ApplicationHandle app(shell, builder.state);
  auto caller = std::make_shared<HeadlessCaller>(shell, backend);
  auto dialogs =
      std::make_shared<HeadlessDialogs>([backend](const std::string& line) { backend->writer.write(line); });
  builder.state->try_manage(NativeDialogs{dialogs});
  const PageRoutes routes{nullptr, nullptr, builder.command_handler};

  if (builder.setup) {
    if (auto started = builder.setup(app); !started) {
      std::fprintf(stderr, "fatal: setup hook failed: %s\n", started.error().c_str());
      std::exit(101);
    }
  }

  // The backend's own answers keep their place among the answers of the calls before them.
  auto error_in_turn = [backend](JsonValue id, std::string text) {
    backend->outstanding.add();
    AnswerOrder& order = page_answer_order();
    order.deliver_in_turn(order.take_turn(), [backend, id = std::move(id), text = std::move(text)] {
      write_error(*backend, id, text);
      backend->outstanding.done();
    });
  };
  std::string line;
  while (std::getline(input, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // The request and its arguments hold a page's document two levels down.
    JsonValue parsed = read_json(line, max_json_depth + 2).value_or(JsonValue());
    if (!parsed.is_object()) {
      error_in_turn(JsonValue(), "invalid request: not a JSON object");
      continue;
    }
    if (parsed.contains("dialogAnswer")) {
      if (auto answered = dialogs->answer(parsed); !answered)
        error_in_turn(JsonValue(), "invalid request: " + answered.error());
      continue;
    }
    auto request = parse_request(parsed);
    if (!request) {
      error_in_turn(std::move(request.error().first), std::move(request.error().second));
      continue;
    }
    // Every line is the program's own page: its calls are not checked against the access policy.
    const bool taken = route_page_message(
        PageMessage{PageMessageKind::Invoke, request->command, std::move(request->payload)}, routes, nullptr,
        caller, app.for_call(request->id),
        ReplyHandle(std::make_shared<HeadlessReply>(backend, request->id)));
    if (!taken) error_in_turn(request->id, command_not_found_text(request->command));
  }

  // Nobody is left to answer a dialog.
  dialogs->cancel_all();
  shell->mark_main_destroyed();
  if (builder.window_event)
    builder.window_event(ShellWindow(shell, std::string(headless_window_label)), WindowEvent::Destroyed);
  backend->outstanding.wait_idle();
  return 0;
}

} // namespace quorath

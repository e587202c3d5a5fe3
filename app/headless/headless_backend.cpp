#include "app/headless/headless_backend.hpp"

#include <fcntl.h>
#include <sys/uio.h>

#include <climits>
#include <csignal>
#include <deque>
#include <functional>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <mutex>
#include <span>
#include <thread>
#include <vector>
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

// Writes whole lines in the order given, on a thread of its own: answers come from the input
// thread and from the runtime's workers, channel messages from connection tasks, and none of them
// may wait for a reader that is slow to take its lines. A channel message's bytes stay held
// against its channel's budget until its line is written, so a connection that outruns the
// reader waits for it instead of filling memory. When the reader has gone (EPIPE) every further
// line is dropped and `on_closed` runs once.
class LineWriter {
 public:
  LineWriter(int output, std::function<void()> on_closed)
      : m_output(output), m_on_closed(std::move(on_closed)), m_thread([this] { run(); }) {}
  ~LineWriter() { finish(); }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void write(std::string line, HeldBytes unread = {}) {
    line += '\n';
    {
      std::lock_guard lock(m_mutex);
      if (m_closed || m_finishing) return;
      m_lines.push_back(Line{std::move(line), std::move(unread)});
    }
    m_changed.notify_one();
  }

  // Whether the reader has gone.
  bool closed() {
    std::lock_guard lock(m_mutex);
    return m_closed;
  }

  // Writes everything queued, then stops the thread.
  void finish() {
    {
      std::lock_guard lock(m_mutex);
      if (m_finishing) return;
      m_finishing = true;
    }
    m_changed.notify_one();
    m_thread.join();
  }

 private:
  struct Line {
    std::string text;
    HeldBytes unread;
  };

  void run() {
    std::vector<Line> batch;
    std::vector<iovec> parts;
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return !m_lines.empty() || m_finishing; });
      if (m_lines.empty()) return;
      // Everything queued goes in one system call where the pipe takes it.
      while (!m_lines.empty() && batch.size() < IOV_MAX) {
        batch.push_back(std::move(m_lines.front()));
        m_lines.pop_front();
      }
      lock.unlock();
      parts.clear();
      for (Line& line : batch) parts.push_back({line.text.data(), line.text.size()});
      const bool written = write_all(parts);
      batch.clear();
      lock.lock();
      if (!written && !m_closed) {
        m_closed = true;
        m_lines.clear();
        lock.unlock();
        if (m_on_closed) m_on_closed();
        lock.lock();
      }
    }
  }

  // writev may take part of the lines: the rest is written from where it stopped. False once
  // the reader has gone.
  bool write_all(std::span<iovec> parts) {
    while (!parts.empty()) {
      const ssize_t written = ::writev(m_output, parts.data(), static_cast<int>(parts.size()));
      if (written < 0) {
        if (errno == EINTR) continue;
        return false;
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
    return true;
  }

  int m_output;
  std::function<void()> m_on_closed;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Line> m_lines;
  bool m_closed{false};
  bool m_finishing{false};
  std::thread m_thread;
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

// The end of the program's input, or of its output: whichever comes first ends the session.
class SessionEnd {
 public:
  void arrive() {
    {
      std::lock_guard lock(m_mutex);
      m_ended = true;
    }
    m_changed.notify_all();
  }
  bool arrived() {
    std::lock_guard lock(m_mutex);
    return m_ended;
  }
  void wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ended; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_ended{false};
};

struct Backend {
  explicit Backend(int output) : writer(output, [this] { end.arrive(); }) {}
  SessionEnd end;
  Outstanding outstanding;
  // Last, so that it is stopped first, while what its thread may call is still there.
  LineWriter writer;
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
    // Raw bytes stay base64 text on this protocol; the page's bridge takes byte lists.
    if (answer.kind == CommandAnswer::Kind::Bytes)
      m_backend->writer.write("{\"id\":" + id_text(m_id) + ",\"bytes\":\"" + base64_encode(answer.bytes) +
                              "\"}");
    else if (answer.kind != CommandAnswer::Kind::None)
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

  bool deliver(std::uint64_t channel_id, std::uint64_t sequence, std::string_view json_text,
               HeldBytes unread) override {
    std::string line = "{\"channel\":" + std::to_string(channel_id) + ",\"seq\":" + std::to_string(sequence) +
                       ",\"message\":";
    line.reserve(line.size() + json_text.size() + 2);
    line += json_text;
    line += '}';
    m_backend->writer.write(std::move(line), std::move(unread));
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
  // A reader that closes its end must not kill the program: the write fails with EPIPE instead,
  // and the session ends in order.
  (void)std::signal(SIGPIPE, SIG_IGN);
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
  // The input is read on a thread of its own, so that the end of the output (the reader has
  // gone) ends the session as well as the end of the input does. Everything it uses is its own.
  auto serve_input = [backend, caller, dialogs, routes, app, error_in_turn, &input] {
    std::string line;
    while (!backend->end.arrived() && std::getline(input, line)) {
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
      if (backend->end.arrived()) break;
      // Every line is the program's own page: its calls are not checked against the access policy.
      const bool taken = route_page_message(
          PageMessage{PageMessageKind::Invoke, request->command, std::move(request->payload)}, routes,
          nullptr, caller, app.for_call(request->id),
          ReplyHandle(std::make_shared<HeadlessReply>(backend, request->id)));
      if (!taken) error_in_turn(request->id, command_not_found_text(request->command));
    }
    backend->end.arrive();
  };
  std::thread reader(std::move(serve_input));
  backend->end.wait();
  // Input that has not ended is left to the reader thread, which serves nothing more; the
  // process ends without it.
  if (backend->writer.closed()) {
    reader.detach();
  } else {
    reader.join();
  }

  // Nobody is left to answer a dialog.
  dialogs->cancel_all();
  shell->mark_main_destroyed();
  if (builder.window_event)
    builder.window_event(ShellWindow(shell, std::string(headless_window_label)), WindowEvent::Destroyed);
  backend->outstanding.wait_idle();
  backend->writer.finish();
  return 0;
}

} // namespace quorath

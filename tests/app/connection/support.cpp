/*
 * Implements the recording channel. Every channel() call hands out a LogChannel that shares one
 * Log. The LogChannel appends each message, sets released when it is destroyed, and notifies
 * waiters after each change. The waits block on that condition variable until their predicate
 * holds or the limit passes.
 */
#include "tests/app/connection/support.hpp"

namespace quorath::connection_test {

namespace {

class LogChannel final : public ConnectionEventChannel {
 public:
  explicit LogChannel(std::shared_ptr<RecordingChannel::Log> log) : m_log(std::move(log)) {}
  // The connection destroying its channel end is the only thing that sets released.
  ~LogChannel() override {
    {
      std::lock_guard lock(m_log->mutex);
      m_log->released = true;
    }
    m_log->changed.notify_all();
  }
  void send_json_text(std::string_view text) override {
    {
      std::lock_guard lock(m_log->mutex);
      m_log->messages.emplace_back(text);
    }
    m_log->changed.notify_all();
  }

 private:
  std::shared_ptr<RecordingChannel::Log> m_log;
};

} // namespace

std::unique_ptr<ConnectionEventChannel> RecordingChannel::channel() const {
  return std::make_unique<LogChannel>(m_log);
}

std::vector<std::string> RecordingChannel::messages() const {
  std::lock_guard lock(m_log->mutex);
  return m_log->messages;
}

bool RecordingChannel::wait_released(std::chrono::milliseconds limit) const {
  std::unique_lock lock(m_log->mutex);
  // wait_for with a predicate returns the predicate's value, so false means the limit passed
  // first.
  return m_log->changed.wait_for(lock, limit, [&] { return m_log->released; });
}

bool RecordingChannel::wait_messages(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(m_log->mutex);
  return m_log->changed.wait_for(lock, limit, [&] { return m_log->messages.size() >= count; });
}

std::string joined(const std::vector<std::string>& messages) {
  std::string out;
  for (const std::string& message : messages) out += message + "\n";
  return out;
}

} // namespace quorath::connection_test

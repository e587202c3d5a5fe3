#pragma once
// Helpers shared by the connection tests: a channel that records every message, and the
// JSON texts of batches.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/connection_event.hpp"

namespace quorath::connection_test {

// Records the messages of one connection; shared so the test keeps it after the task ends.
class RecordingChannel {
 public:
  struct Log {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> messages;
    bool released = false;
  };

  RecordingChannel() : m_log(std::make_shared<Log>()) {}

  // The channel end handed to the connection; releasing it marks the log released.
  std::unique_ptr<ConnectionEventChannel> channel() const;

  std::vector<std::string> messages() const;
  // Waits until the connection released its channel (its task ended).
  bool wait_released(std::chrono::milliseconds limit = std::chrono::seconds(15)) const;
  // Waits until at least `count` messages arrived.
  bool wait_messages(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(15)) const;

 private:
  std::shared_ptr<Log> m_log;
};

// Every message joined with line breaks, for readable failure output.
std::string joined(const std::vector<std::string>& messages);

} // namespace quorath::connection_test

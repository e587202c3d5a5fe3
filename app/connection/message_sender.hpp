#pragma once
// Sends a connection's "events" messages on a thread of its own, so that the connection reads
// and handles its next read while the message of the last one goes out (into a pipe that may be
// full for a while). One message is in hand at a time, and messages reach the channel in the
// order they were handed over.
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "core/connection_event.hpp"

namespace quorath {

class MessageSender {
 public:
  explicit MessageSender(ConnectionEventChannel& channel);
  // Sends the message still in hand, then stops the thread.
  ~MessageSender();
  MessageSender(const MessageSender&) = delete;
  MessageSender& operator=(const MessageSender&) = delete;

  // Waits until the message handed over before has been sent, then takes this one. `text` comes
  // back holding the storage of an earlier message, for the caller to write the next one into.
  // An exception of the sending of an earlier message is thrown here.
  void send(std::string& text);

 private:
  void run();
  // With the lock held: waits until no message is in hand and rethrows a failure of the sending.
  void wait_until_free(std::unique_lock<std::mutex>& lock);

  ConnectionEventChannel& m_channel;
  std::mutex m_mutex;
  // Only ever one waiter: the thread waits for a message, the connection for the thread.
  std::condition_variable m_changed;
  // The message in hand, or the storage of the last one sent.
  std::string m_text;
  bool m_in_hand = false;
  bool m_stopping = false;
  std::exception_ptr m_failure;
  std::thread m_thread;
};

} // namespace quorath

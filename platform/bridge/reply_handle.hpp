#pragma once
// The reply handle of one page call. It answers exactly once; answering twice is a programming
// error that stops the program. A handle released without an answer tells its sink, so that a
// backend can answer a call no command took with its not-found text.
#include <memory>

#include "platform/bridge/command_answer.hpp"

namespace quorath {

// Implemented by each window-shell backend: carries an answer back to the calling page.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual void deliver(CommandAnswer answer) = 0;
  // The handle was released without an answer (unknown command, or a restart).
  virtual void released_unanswered() {}
};

class ReplyHandle {
 public:
  ReplyHandle() = default;
  explicit ReplyHandle(std::shared_ptr<ReplySink> sink) : m_sink(std::move(sink)) {}
  ReplyHandle(ReplyHandle&& other) noexcept;
  ReplyHandle& operator=(ReplyHandle&& other) noexcept;
  ReplyHandle(const ReplyHandle&) = delete;
  ReplyHandle& operator=(const ReplyHandle&) = delete;
  ~ReplyHandle();

  // Answers the call; CommandAnswer::none() releases it without an answer.
  void answer(CommandAnswer answer);
  bool answered() const { return m_used; }

 private:
  void release();

  std::shared_ptr<ReplySink> m_sink;
  bool m_used{false};
};

} // namespace quorath

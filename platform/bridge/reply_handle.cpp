/*
 * Enforces one answer per call: the first answer or release hands the sink off, and any later
 * answer aborts.
 */
#include "platform/bridge/reply_handle.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quorath {

ReplyHandle::ReplyHandle(ReplyHandle&& other) noexcept
    : m_sink(std::exchange(other.m_sink, nullptr)), m_used(std::exchange(other.m_used, true)) {}

ReplyHandle& ReplyHandle::operator=(ReplyHandle&& other) noexcept {
  if (this != &other) {
    release();
    m_sink = std::exchange(other.m_sink, nullptr);
    m_used = std::exchange(other.m_used, true);
  }
  return *this;
}

ReplyHandle::~ReplyHandle() {
  release();
}

void ReplyHandle::answer(CommandAnswer answer) {
  if (m_used) {
    // Every call is answered exactly once; a second answer is a bug in a command.
    std::fputs("fatal: a command call was answered twice\n", stderr);
    std::abort();
  }
  m_used = true;
  auto sink = std::exchange(m_sink, nullptr);
  if (!sink) return;
  if (answer.kind == CommandAnswer::Kind::None)
    sink->released_unanswered();
  else
    sink->deliver(std::move(answer));
}

void ReplyHandle::release() {
  // Only a handle that still holds a sink and was never answered reports the release; a
  // default-constructed one stays silent.
  if (auto sink = std::exchange(m_sink, nullptr); sink && !m_used) sink->released_unanswered();
  m_used = true;
}

} // namespace quorath

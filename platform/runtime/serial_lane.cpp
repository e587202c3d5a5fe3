/*
 * Each lane owns one strand over the blocking pool's executor, so its jobs run one at a time in
 * posting order.
 */
#include "platform/runtime/serial_lane.hpp"

#include <asio/post.hpp>

#include "platform/runtime/runtime.hpp"

namespace quorath {

SerialLane::SerialLane() : m_strand(asio::make_strand(Runtime::instance().blocking_pool().get_executor())) {}

void SerialLane::post(std::move_only_function<void()> job) {
  asio::post(m_strand, std::move(job));
}

} // namespace quorath

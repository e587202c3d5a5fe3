#pragma once
// Blocking work that must keep its order: a lane runs its jobs one at a time, in the order they
// were posted, on the runtime's blocking pool. Neither the thread that posts a job nor a runtime
// worker waits for it; whoever needs the result hands the job a reply slot or a reply handle.
#include <asio/strand.hpp>
#include <asio/thread_pool.hpp>

#include <functional>

namespace quorath {

class SerialLane {
 public:
  SerialLane();
  SerialLane(const SerialLane&) = delete;
  SerialLane& operator=(const SerialLane&) = delete;

  // Runs `job` after every job posted before it has run.
  void post(std::move_only_function<void()> job);

 private:
  asio::strand<asio::thread_pool::executor_type> m_strand;
};

} // namespace quorath

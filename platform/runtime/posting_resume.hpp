#pragma once
// The handler of an asynchronous wait as a plain callback that any thread may call: it posts the
// handler to the handler's own executor, letting go of the wait's cancellation slot first. For
// the waits that the runtime's queues and budgets hand out.
#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/post.hpp>

#include <system_error>
#include <utility>

namespace quorath {

template <typename Handler>
auto posting_resume(Handler handler) {
  auto executor = asio::get_associated_executor(handler);
  auto slot = asio::get_associated_cancellation_slot(handler);
  return [executor, slot, handler = std::move(handler)](std::error_code ec) mutable {
    asio::post(executor, [slot, handler = std::move(handler), ec]() mutable {
      if (slot.is_connected()) slot.clear();
      std::move(handler)(ec);
    });
  };
}

} // namespace quorath

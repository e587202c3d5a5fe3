#pragma once
// Ends a suspended wait when its cancellation slot fires: the waiter is taken out of its owner
// under the owner's lock and resumed with operation_aborted, after unlocking. An owner that is
// gone, or a waiter that has resumed already, leaves nothing to do. For the waits that the
// runtime's queues and budgets hand out.
#include <asio/cancellation_type.hpp>
#include <asio/error.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

namespace quorath {

// `take_waiter(owner)` runs with `owner.*mutex` held and hands out the waiter (empty when none);
// it may also forget what the waiter was waiting for.
template <typename Slot, typename Owner, typename TakeWaiter>
void abort_on_cancel(Slot& slot, const std::shared_ptr<Owner>& owner, std::mutex Owner::*mutex,
                     TakeWaiter take_waiter) {
  if (!slot.is_connected()) return;
  slot.assign([weak = std::weak_ptr(owner), mutex,
               take_waiter = std::move(take_waiter)](asio::cancellation_type) mutable {
    auto locked = weak.lock();
    if (!locked) return;
    std::move_only_function<void(std::error_code)> waiter;
    {
      std::lock_guard lock((*locked).*mutex);
      waiter = take_waiter(*locked);
    }
    if (waiter) waiter(asio::error::operation_aborted);
  });
}

} // namespace quorath

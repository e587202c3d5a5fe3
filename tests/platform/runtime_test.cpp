/*
 * Exercises the runtime's concurrency parts. These are the unbounded multi-sender queue, the
 * one-shot reply slot, the serial lane and blocking work run off the worker threads. They also
 * include the race helper wait_first_of_two and abort_on_cancel, which resumes a stored waiter on
 * cancellation. Coroutine bodies run through block_on, which the test thread waits on until the
 * awaitable's value comes back. Several tests check what a losing or abandoned wait leaves behind:
 * the queue keeps its items, and late values are destroyed rather than held.
 */
#include <gtest/gtest.h>

#include <asio/cancellation_signal.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>

#include <future>
#include <set>
#include <thread>

#include "platform/runtime/abort_on_cancel.hpp"
#include "platform/runtime/first_of_two.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/serial_lane.hpp"
#include "platform/runtime/unbounded_queue.hpp"

namespace quorath {
namespace {

using namespace std::chrono_literals;

// Three threads send 100 items each, encoded as t*1000+i. The queue ends only once every sender
// copy is gone, including the copies held by the threads.
TEST(UnboundedQueue, KeepsOrderAcrossSendersAndClosesWhenTheLastSenderGoes) {
  auto [sender, receiver] = make_unbounded_queue<int>();
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    // Each thread holds its own copy of the sender. The copy stays alive until that thread's
    // lambda is destroyed, so the queue stays open while the thread is sending.
    threads.emplace_back([copy = sender, t]() mutable {
      for (int i = 0; i < 100; ++i) ASSERT_TRUE(copy.send(t * 1000 + i));
    });
  }
  sender = QueueSender<int>(std::move(sender)); // moving keeps one sender
  // The receive loop ends on the first empty receive, which comes only after the last sender here
  // and all thread copies are released.
  auto received =
      block_on([](QueueReceiver<int> r, QueueSender<int> last) -> asio::awaitable<std::vector<int>> {
        // Releasing the last sender only after the threads lets the receive loop end.
        std::vector<int> items;
        { auto release = std::move(last); }
        while (auto item = co_await r.receive()) items.push_back(*item);
        co_return items;
      }(std::move(receiver), std::move(sender)));
  // Joining after block_on is possible because the loop above already waited for every thread's
  // sender to go.
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(received.size(), 300U);
  // Only the order within one sender is checked; items from different threads may interleave in
  // any way.
  int last_of[3] = {-1, -1, -1};
  for (int item : received) {
    // For example, 2042 comes from sender 2 as its 42nd item, and it must follow sender 2's item
    // 41.
    int t = item / 1000;
    EXPECT_GT(item % 1000, last_of[t]) << "items of one sender arrive in the order sent";
    last_of[t] = item % 1000;
  }
}

// close() drops the queued "queued" item at once: try_receive finds nothing. A copy of the sender
// shares the closed state and is refused too.
TEST(UnboundedQueue, AClosedReceiverDropsQueuedItemsAndRefusesSends) {
  auto [sender, receiver] = make_unbounded_queue<std::string>();
  EXPECT_TRUE(sender.send("queued"));
  EXPECT_TRUE(sender.is_open());
  receiver.close();
  EXPECT_TRUE(receiver.is_closed());
  EXPECT_EQ(receiver.try_receive(), std::nullopt);
  EXPECT_FALSE(sender.send("late"));
  EXPECT_FALSE(sender.is_open());
  QueueSender<std::string> copy = sender;
  EXPECT_FALSE(copy.send("late too"));
}

// Destroying the receiver closes the queue for senders, just as close() does.
TEST(UnboundedQueue, DroppingTheReceiverRefusesSends) {
  auto [sender, receiver] = make_unbounded_queue<int>();
  { auto gone = std::move(receiver); }
  EXPECT_FALSE(sender.send(1));
}

// The sender is moved into a plain thread that sleeps 10 ms. That lets the coroutine's receive
// start waiting before the value crosses threads.
TEST(ReplySlot, CarriesOneValueFromAPlainThread) {
  auto [sender, receiver] = make_reply_slot<std::string>();
  std::thread plain([s = std::move(sender)]() mutable {
    std::this_thread::sleep_for(10ms);
    std::move(s).send("answer");
  });
  auto value = block_on([](ReplyReceiver<std::string> r) -> asio::awaitable<std::optional<std::string>> {
    co_return co_await r.receive();
  }(std::move(receiver)));
  plain.join();
  EXPECT_EQ(value, "answer");
}

// A sender destroyed without sending makes receive give nullopt instead of waiting forever.
TEST(ReplySlot, IsClosedWhenTheSenderGoesWithoutAValue) {
  auto [sender, receiver] = make_reply_slot<int>();
  std::thread plain([s = std::move(sender)]() mutable { auto dropped = std::move(s); });
  auto value = block_on([](ReplyReceiver<int> r) -> asio::awaitable<std::optional<int>> {
    co_return co_await r.receive();
  }(std::move(receiver)));
  plain.join();
  EXPECT_EQ(value, std::nullopt);
}

// With the receiver gone, the sent value is destroyed at once. The expired weak_ptr shows that no
// copy was kept.
TEST(ReplySlot, AValueSentAfterTheReceiverWentIsDiscarded) {
  auto [sender, receiver] = make_reply_slot<std::shared_ptr<int>>();
  auto tracked = std::make_shared<int>(1);
  std::weak_ptr<int> watch = tracked;
  { auto gone = std::move(receiver); }
  std::move(sender).send(std::move(tracked));
  EXPECT_TRUE(watch.expired());
}

// The || operator gives a variant whose index names the winner. Index 1 means the ready slot won,
// and the other receive was cancelled.
TEST(ReplySlot, AWaitThatIsCancelledGivesUpAndTheLateValueIsDropped) {
  using namespace asio::experimental::awaitable_operators;
  auto [late_sender, late_receiver] = make_reply_slot<std::shared_ptr<int>>();
  auto [sender, receiver] = make_reply_slot<int>();
  // Sending before the race makes this receive complete at once, so it always wins.
  std::move(sender).send(7);
  // The other wait wins, so the receive of the slot nobody fills is cancelled and must resume.
  auto winner = block_on([](ReplyReceiver<std::shared_ptr<int>> never,
                            ReplyReceiver<int> ready) -> asio::awaitable<std::size_t> {
    auto first = co_await (never.receive() || ready.receive());
    co_return first.index();
  }(std::move(late_receiver), std::move(receiver)));
  EXPECT_EQ(winner, 1U);
  auto tracked = std::make_shared<int>(1);
  std::weak_ptr<int> watch = tracked;
  // The late value is sent after the cancelled wait ended, and it is dropped rather than stored.
  std::move(late_sender).send(std::move(tracked));
  EXPECT_TRUE(watch.expired());
}

// Job 0 blocks the lane until the test releases it. Posting all seven jobs must return without
// waiting for job 0, or the test would deadlock before release.
TEST(SerialLane, RunsItsJobsOneAtATimeInPostingOrderWithoutHoldingThePoster) {
  SerialLane lane;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::mutex mutex;
  std::vector<int> order;
  int running = 0;
  int most_at_once = 0;
  auto job = [&](int number) {
    return [&, number] {
      {
        std::lock_guard lock(mutex);
        // running counts jobs inside their body at once. A maximum of 1 shows the lane never ran
        // two jobs together.
        most_at_once = std::max(most_at_once, ++running);
      }
      if (number == 0) released.wait();
      std::lock_guard lock(mutex);
      order.push_back(number);
      --running;
    };
  };
  // The first job holds the lane until the poster, which must not be waiting for it, lets it go.
  for (int number = 0; number < 6; ++number) lane.post(job(number));
  std::promise<void> last;
  // Posted last, this job finishes only after jobs 0 to 5, so waiting on it waits for all of them.
  lane.post([&] { last.set_value(); });
  {
    std::lock_guard lock(mutex);
    // Still empty because job 0 waits on released before pushing, and later jobs can't start
    // before it ends.
    EXPECT_TRUE(order.empty());
  }
  release.set_value();
  last.get_future().wait();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(most_at_once, 1);
}

TEST(Runtime, BlockingWorkRunsOffTheWorkers) {
  auto [ran_elsewhere, value] = block_on([]() -> asio::awaitable<std::pair<bool, int>> {
    auto worker = std::this_thread::get_id();
    // The id of the thread that ran the blocking work, to compare with the coroutine's own thread.
    auto blocking_thread = co_await run_blocking([] { return std::this_thread::get_id(); });
    int result = co_await run_blocking([] { return 6 * 7; });
    co_return std::pair{blocking_thread != worker, result};
  }());
  EXPECT_TRUE(ran_elsewhere);
  EXPECT_EQ(value, 42);
  // The count is checked here after block_on; the test expects at least two worker threads.
  EXPECT_GE(Runtime::instance().worker_count(), 2U);
}

// as_tuple makes a cancelled or failed wait complete with its error code instead of throwing. A
// timer that loses a race then ends quietly.
asio::awaitable<void> timer_wait(asio::steady_timer& timer) {
  co_await timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
}

// Over 200 turns each source must win at least once. After each race, the queued item must still
// be there for try_receive.
TEST(FirstOfTwo, EitherReadySourceMayWinAndTheLoserLosesNothing) {
  auto outcome = block_on([]() -> asio::awaitable<std::set<FirstOfTwo>> {
    auto executor = co_await asio::this_coro::executor;
    auto [sender, receiver] = make_unbounded_queue<int>();
    std::set<FirstOfTwo> winners;
    for (int turn = 0; turn < 200; ++turn) {
      // A 0 ms timer is already due, and the 1 ms sleep below lets it expire. Both sources are
      // then ready when the race starts.
      asio::steady_timer ready_timer(executor, 0ms);
      sender.send(turn);
      co_await asio::steady_timer(executor, 1ms)
          .async_wait(asio::experimental::as_tuple(asio::use_awaitable));
      winners.insert(co_await wait_first_of_two(timer_wait(ready_timer), receiver.wait_ready()));
      // Whichever won, the queued item is still there.
      auto item = receiver.try_receive();
      // Throwing ends block_on with an error, so a lost item fails the test without a separate
      // flag.
      if (!item || *item != turn) throw std::runtime_error("the queue lost an item");
    }
    co_return winners;
  }());
  EXPECT_EQ(outcome, (std::set<FirstOfTwo>{FirstOfTwo::First, FirstOfTwo::Second}));
}

// A queued item beats a 1 h timer (Second). Once the item is taken the queue is empty, and a 5 ms
// timer wins (First).
TEST(FirstOfTwo, OnlyTheReadySourceWins) {
  auto winners = block_on([]() -> asio::awaitable<std::pair<FirstOfTwo, FirstOfTwo>> {
    auto executor = co_await asio::this_coro::executor;
    auto [sender, receiver] = make_unbounded_queue<int>();
    asio::steady_timer never(executor, 1h);
    sender.send(1);
    auto queue_wins = co_await wait_first_of_two(timer_wait(never), receiver.wait_ready());
    // Draining the item makes the queue not ready for the second race.
    receiver.try_receive();
    asio::steady_timer soon(executor, 5ms);
    auto timer_wins = co_await wait_first_of_two(timer_wait(soon), receiver.wait_ready());
    co_return std::pair{queue_wins, timer_wins};
  }());
  EXPECT_EQ(winners.first, FirstOfTwo::Second);
  EXPECT_EQ(winners.second, FirstOfTwo::First);
}

// Waiting for a wanted item: others queued before it neither wake the wait nor get taken, and a
// wait that loses to another event leaves the queue as it was.
TEST(UnboundedQueue, WaitForAnyLooksPastOtherItems) {
  // Item 1 is not negative, so it must not wake the wait; the 20 ms timer wins. Then 2 and -3 are
  // sent: -3 wakes the wait, and try_receive still yields 1, 2, -3 in order.
  auto [order, woke_for_wanted] = block_on([]() -> asio::awaitable<std::pair<std::vector<int>, FirstOfTwo>> {
    auto executor = co_await asio::this_coro::executor;
    auto [sender, receiver] = make_unbounded_queue<int>();
    auto negative = [](const int& item) { return item < 0; };
    sender.send(1);
    asio::steady_timer soon(executor, 20ms);
    const FirstOfTwo before = co_await wait_first_of_two(timer_wait(soon), receiver.wait_for_any(negative));
    // If the wait had woken for item 1, that would mean the queue woke the wait for an item the
    // predicate rejects.
    if (before != FirstOfTwo::First) throw std::runtime_error("an unwanted item woke the wait");
    sender.send(2);
    sender.send(-3);
    asio::steady_timer never(executor, 1h);
    const FirstOfTwo after = co_await wait_first_of_two(timer_wait(never), receiver.wait_for_any(negative));
    std::vector<int> items;
    while (auto item = receiver.try_receive()) items.push_back(*item);
    co_return std::pair{items, after};
  }());
  EXPECT_EQ(order, (std::vector<int>{1, 2, -3}));
  EXPECT_EQ(woke_for_wanted, FirstOfTwo::Second);
}

// A wait for a wanted item looks at each item once, however many come while it waits: a
// connection waiting for a Disconnect during a long write must not rescan its whole queue at
// every queued line.
TEST(UnboundedQueue, WaitForAnyLooksAtEachItemOnce) {
  // The predicate counts each time it is called. None of the 1000 items is negative, so the wait
  // ends on the 50 ms timer.
  const std::size_t looks = block_on([]() -> asio::awaitable<std::size_t> {
    auto executor = co_await asio::this_coro::executor;
    auto [sender, receiver] = make_unbounded_queue<int>();
    auto counted = std::make_shared<std::size_t>(0);
    auto negative = [counted](const int& item) {
      ++*counted;
      return item < 0;
    };
    asio::steady_timer later(executor, 50ms);
    auto waiting = [&]() -> asio::awaitable<void> {
      co_await wait_first_of_two(receiver.wait_for_any(negative), timer_wait(later));
    };
    auto sending = [&]() -> asio::awaitable<void> {
      for (int i = 0; i < 1000; ++i) sender.send(i);
      co_return;
    };
    using namespace asio::experimental::awaitable_operators;
    // && runs both coroutines together, so the items arrive while wait_for_any is already waiting.
    co_await (waiting() && sending());
    co_return *counted;
  }());
  // At most 1000 looks means no item was checked twice, whatever the order of wakeups.
  EXPECT_LE(looks, 1000U);
}

// A task that fails ends alone: the runtime and later tasks go on.
TEST(Runtime, AFailedTaskEndsAlone) {
  // The exception ends only the detached task. The block_on that follows still runs and returns 7.
  spawn_detached([]() -> asio::awaitable<void> {
    throw std::runtime_error("a task that fails");
    co_return;
  }());
  EXPECT_EQ(block_on([]() -> asio::awaitable<int> { co_return 7; }()), 7);
}

// A closed queue ends the wait whatever it holds.
TEST(UnboundedQueue, WaitForAnyEndsWhenTheSendersAreGone) {
  // With the senders gone, wait_for_any returns although no queued item is negative. The rejected
  // item 1 stays in the queue.
  const bool closed = block_on([]() -> asio::awaitable<bool> {
    auto [sender, receiver] = make_unbounded_queue<int>();
    sender.send(1);
    { auto gone = std::move(sender); }
    co_await receiver.wait_for_any([](const int& item) { return item < 0; });
    co_return receiver.try_receive() == 1;
  }());
  EXPECT_TRUE(closed);
}

// Giving up on blocking work resumes at once with none; the work's late result is dropped.
TEST(Runtime, AbandonedBlockingWorkResumesAtOnce) {
  // The 300 ms job loses to a 10 ms timer (index 1). The coroutine resumes without waiting for the
  // sleep, and a later abandonable run still gives 2.
  auto [abandoned, finished] = block_on([]() -> asio::awaitable<std::pair<bool, int>> {
    using namespace asio::experimental::awaitable_operators;
    auto executor = co_await asio::this_coro::executor;
    asio::steady_timer soon(executor, 10ms);
    auto slow = run_blocking_abandonable([] {
      std::this_thread::sleep_for(300ms);
      return 1;
    });
    auto first = co_await (std::move(slow) || timer_wait(soon));
    auto quick = co_await run_blocking_abandonable([] { return 2; });
    co_return std::pair{first.index() == 1, quick.value_or(0)};
  }());
  EXPECT_TRUE(abandoned);
  EXPECT_EQ(finished, 2);
}

// Three cases. In the first, the waiter is still stored and terminal cancellation resumes it once
// with operation_aborted. In the second, it was already resumed, so the taker finds null and
// nothing more happens. In the third, the owner was destroyed before cancellation, and the waiter
// is never called.
TEST(AbortOnCancel, ResumesOnlyAWaiterThatIsStillThereWithAborted) {
  struct Owner {
    std::mutex mutex;
    std::move_only_function<void(std::error_code)> waiter;
    bool taken_under_lock{false};
  };
  struct Case {
    const char* name;
    bool waiter_resumed_first;
    bool owner_gone;
    bool expect_aborted;
  };
  const Case cases[] = {
      {"waiting", false, false, true},
      {"already resumed", true, false, false},
      {"owner gone", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto owner = std::make_shared<Owner>();
    std::vector<std::error_code> resumed;
    owner->waiter = [&resumed](std::error_code ec) { resumed.push_back(ec); };
    asio::cancellation_signal signal;
    auto slot = signal.slot();
    abort_on_cancel(slot, owner, &Owner::mutex, [](Owner& o) {
      // Another thread finds the owner's mutex taken while the waiter is handed out.
      o.taken_under_lock = !std::async(std::launch::async, [&o] {
                              const bool free = o.mutex.try_lock();
                              if (free) o.mutex.unlock();
                              return free;
                            }).get();
      // Taking the waiter leaves null behind, so in the "already resumed" case the taker hands out
      // nothing.
      return std::exchange(o.waiter, nullptr);
    });
    // Resumes with an empty error code, as a normal completion would, before any cancellation.
    if (c.waiter_resumed_first) std::exchange(owner->waiter, nullptr)(std::error_code{});
    std::weak_ptr<Owner> weak = owner;
    if (c.owner_gone) owner.reset();
    // Emits terminal cancellation on the slot that abort_on_cancel registered with.
    signal.emit(asio::cancellation_type::terminal);
    if (c.expect_aborted) {
      ASSERT_EQ(resumed.size(), 1U);
      EXPECT_EQ(resumed[0], asio::error::operation_aborted);
      EXPECT_TRUE(owner->taken_under_lock);
      // The stored waiter is left empty after the abort.
      EXPECT_FALSE(owner->waiter);
    } else {
      EXPECT_EQ(resumed.size(), c.waiter_resumed_first ? 1U : 0U);
      if (c.waiter_resumed_first) {
        EXPECT_FALSE(resumed[0]);
      }
    }
  }
}

} // namespace
} // namespace quorath

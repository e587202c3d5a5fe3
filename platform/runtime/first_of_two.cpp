/*
 * Races two awaitables with the awaitable || operator; a per-thread coin flip picks which one sits
 * on the left.
 */
#include "platform/runtime/first_of_two.hpp"

#include <asio/experimental/awaitable_operators.hpp>

#include <random>
#include <utility>

namespace quorath {

namespace {

bool coin_flip() {
  thread_local std::minstd_rand generator{std::random_device{}()};
  return (generator() & 1U) != 0;
}

} // namespace

asio::awaitable<FirstOfTwo> wait_first_of_two(asio::awaitable<void> first, asio::awaitable<void> second) {
  using namespace asio::experimental::awaitable_operators;
  if (coin_flip()) {
    auto winner = co_await (std::move(first) || std::move(second));
    co_return winner.index() == 0 ? FirstOfTwo::First : FirstOfTwo::Second;
  }
  // With second on the left, variant index 0 means second finished first, so the mapping back to
  // FirstOfTwo is mirrored.
  auto winner = co_await (std::move(second) || std::move(first));
  co_return winner.index() == 0 ? FirstOfTwo::Second : FirstOfTwo::First;
}

} // namespace quorath

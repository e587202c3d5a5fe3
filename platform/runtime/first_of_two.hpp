#pragma once
// Waiting for whichever of two events comes first. Both waits must take nothing from their
// source (a socket's readability wait, a queue's wait_ready), since the one that loses is
// cancelled. The two are started in an order chosen at random at every call, so that when both
// are ready either may win; neither source can starve the other.
#include <asio/awaitable.hpp>

namespace quorath {

enum class FirstOfTwo { First, Second };

asio::awaitable<FirstOfTwo> wait_first_of_two(asio::awaitable<void> first, asio::awaitable<void> second);

} // namespace quorath

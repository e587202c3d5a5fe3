#pragma once
// Turning the host the page gave into the socket addresses to try, in the resolver's order.
#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace quorath {

// An IPv4 or IPv6 address literal, as one address; none for anything else.
[[nodiscard]] std::optional<asio::ip::tcp::endpoint> literal_endpoint(const std::string& host,
                                                                      std::uint16_t port);

// Asks the system resolver (blocking). A failure reads "failed to lookup address information: "
// and the resolver's message.
[[nodiscard]] std::expected<std::vector<asio::ip::tcp::endpoint>, std::string> lookup_host(
    const std::string& host, std::uint16_t port);

} // namespace quorath

/*
 * Turns a host into TCP endpoints. An address literal is parsed directly, with no resolver
 * involved. Any other host goes to getaddrinfo, whose IPv4 and IPv6 results are copied out in the
 * resolver's order.
 */
#include "app/connection/host_lookup.hpp"

#include <cerrno>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <sys/socket.h>

namespace quorath {

std::optional<asio::ip::tcp::endpoint> literal_endpoint(const std::string& host, std::uint16_t port) {
  asio::error_code error;
  const asio::ip::address address = asio::ip::make_address(host, error);
  // make_address fails for a host name, which here only means "not a literal", so no error text is
  // kept.
  if (error) return std::nullopt;
  return asio::ip::tcp::endpoint(address, port);
}

std::expected<std::vector<asio::ip::tcp::endpoint>, std::string> lookup_host(const std::string& host,
                                                                             std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  // getaddrinfo takes the port as a decimal service string (4000 becomes "4000"), so every result
  // already carries the port.
  const std::string service = std::to_string(port);
  const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (status != 0) {
    // EAI_SYSTEM means the cause is in errno rather than among the resolver's own codes.
    const std::string message = status == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(status);
    return std::unexpected("failed to lookup address information: " + message);
  }
  // From here the list is freed however the function returns.
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
  std::vector<asio::ip::tcp::endpoint> endpoints;
  for (const addrinfo* item = found; item != nullptr; item = item->ai_next) {
    // Other families are skipped; if none remain, the result is an empty vector, not an error.
    if (item->ai_family != AF_INET && item->ai_family != AF_INET6) continue;
    asio::ip::tcp::endpoint endpoint;
    // The raw sockaddr is copied whole and the endpoint sized to its length, so IPv6 entries keep
    // their full size.
    std::memcpy(endpoint.data(), item->ai_addr, item->ai_addrlen);
    endpoint.resize(item->ai_addrlen);
    endpoints.push_back(endpoint);
  }
  return endpoints;
}

} // namespace quorath

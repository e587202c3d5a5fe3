#pragma once
// One HTTPS GET with the body read whole into memory. Only https is spoken, also across
// redirects; the peer's certificate and host name are always verified, against the system's
// trust store, or against the file named by CURL_CA_BUNDLE or else SSL_CERT_FILE when set.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorath {

struct HttpsRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers; // name, value
  std::string user_agent;
  std::size_t max_body_bytes{0}; // a longer body fails the request
  std::optional<std::string> proxy;
  std::chrono::seconds timeout{300};
};

struct HttpsResponse {
  long status{0};
  std::vector<std::uint8_t> body;
};

// The response whatever its status; an error text when no response arrived, the address is not
// https, or the body is longer than allowed.
[[nodiscard]] std::expected<HttpsResponse, std::string> https_get(const HttpsRequest& request);

// The trust store the requests use: CURL_CA_BUNDLE, else SSL_CERT_FILE, else none (the system's).
[[nodiscard]] std::optional<std::string> trust_store_override();

} // namespace quorath

/*
 * Performs one HTTPS GET through libcurl's easy interface and returns the status and body.
 * https_get refuses non-https addresses up front, builds the header list, and points curl's write
 * callback at a BodySink that caps the body. It maps the body limit and transfer failures to error
 * texts, while any HTTP status, such as 404, comes back as a response. Global curl setup runs once
 * per process, before the first request.
 */
#include "platform/updater/https_get.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

namespace quorath {
namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The write target for curl: body collects the bytes, limit caps their count, and too_long records
// that the cap stopped the transfer.
struct BodySink {
  std::vector<std::uint8_t>* body;
  std::size_t limit;
  bool too_long{false};
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const std::size_t length = size * count;
  // Example: with limit 100 and 90 bytes held, a 20-byte chunk is refused whole and none of it is
  // kept.
  if (sink->body->size() + length > sink->limit) {
    sink->too_long = true;
    return 0; // ends the transfer with CURLE_WRITE_ERROR
  }
  sink->body->insert(sink->body->end(), data, data + length);
  return length;
}

void initialise_curl_once() {
  static std::once_flag once;
  // curl_global_init is not thread-safe, so call_once keeps concurrent first requests from running
  // it twice.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::optional<std::string> trust_store_override() {
  for (const char* variable : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, and the next one is tried.
    if (value && *value) return std::string(value);
  }
  return std::nullopt;
}

std::expected<HttpsResponse, std::string> https_get(const HttpsRequest& request) {
  // This is checked before curl starts, so an http address fails with no connection made; the
  // protocol options below hold redirects to https as well.
  if (!std::string_view(request.url).starts_with("https://"))
    return std::unexpected("refusing to download from an address that is not https: " + request.url);
  initialise_curl_once();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return std::unexpected(std::string("could not start an HTTPS request"));
  CURL* curl = easy.get();

  std::unique_ptr<curl_slist, HeaderListDeleter> headers;
  for (const auto& [name, value] : request.headers) {
    const std::string line = name + ": " + value;
    // curl_slist_append returns the list's head, which is the old pointer for a non-empty list;
    // releasing before reset keeps the list from being freed while it is still in use. On failure
    // the old list stays owned and is freed on return.
    curl_slist* longer = curl_slist_append(headers.get(), line.c_str());
    if (!longer) return std::unexpected(std::string("out of memory for the request headers"));
    headers.release();
    headers.reset(longer);
  }

  HttpsResponse response;
  // With max_body_bytes 0, any non-empty body fails the request.
  BodySink sink{&response.body, request.max_body_bytes};
  // Curl writes a detailed message here on failure, so the buffer must outlive curl_easy_perform.
  char error_buffer[CURL_ERROR_SIZE] = {};
  const std::optional<std::string> trust_store = trust_store_override();

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (trust_store) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, trust_store->c_str());
    // Clearing the directory setting makes the named file the only source of trusted certificates.
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }
  // Keeps curl from using signals for its timeouts, which matters when other threads run.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, request.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  if (request.proxy) curl_easy_setopt(curl, CURLOPT_PROXY, request.proxy->c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);

  const CURLcode result = curl_easy_perform(curl);
  // This is checked first because a refused write otherwise surfaces as a generic write error; the
  // file-size code covers a server that announces an over-long length.
  if (sink.too_long || result == CURLE_FILESIZE_EXCEEDED)
    return std::unexpected("the download is larger than the limit of " +
                           std::to_string(request.max_body_bytes) + " bytes");
  if (result != CURLE_OK) {
    std::string text = curl_easy_strerror(result);
    if (error_buffer[0]) text += std::string(": ") + error_buffer;
    return std::unexpected("network error: " + text);
  }
  // This is read only after a completed transfer.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

} // namespace quorath

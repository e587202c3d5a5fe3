/*
 * Builds the pages' origin and page addresses from scheme and host.
 */
#include "platform/bridge/page_origin.hpp"

namespace quorath {

std::string PageOrigin::origin() const {
  return scheme + "://" + host;
}

std::string PageOrigin::url_of(std::string_view page) const {
  std::string url = origin();
  // "/a.html" and "a.html" give one address.
  if (!page.starts_with('/')) url += '/';
  url += page;
  return url;
}

} // namespace quorath

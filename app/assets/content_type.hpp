#pragma once
#include <string_view>

namespace quorath {

// The MIME type a file is served with, from the extension of its path; unknown extensions
// are "application/octet-stream".
[[nodiscard]] std::string_view content_type_of(std::string_view path);

// Formats that are compressed already gain nothing from Brotli and are stored as they are.
[[nodiscard]] bool is_precompressed(std::string_view path);

} // namespace quorath

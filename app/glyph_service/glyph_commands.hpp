#pragma once

// The three page commands of the glyph service. Each is handed the GlyphService state (parameter
// "glyphs") and its arguments, posts one request to the glyph thread and awaits its reply
// without holding a runtime worker; the JSON is written here, off the glyph thread.

#include <asio/awaitable.hpp>

#include "platform/bridge/command_answer.hpp"
#include <memory>
#include <string>

#include "app/glyph_service/glyph_request.hpp"

namespace quorath {

// The family list; [] when the glyph thread has ended or drops the request.
asio::awaitable<CommandAnswer> font_families_command(std::shared_ptr<GlyphService> service);
// The cell metrics of the font.
asio::awaitable<CommandAnswer> font_metrics_command(std::shared_ptr<GlyphService> service, FontSpec spec);
// One glyph bitmap per code point of `chars`, drawn with the font.
asio::awaitable<CommandAnswer> rasterize_command(std::shared_ptr<GlyphService> service, FontSpec spec,
                                                 std::string chars);

inline constexpr const char* closed_queue_text = "sending on a closed channel";
inline constexpr const char* closed_reply_text = "channel closed";

} // namespace quorath

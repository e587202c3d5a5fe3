#include "app/glyph_service/glyph_commands.hpp"

#include "app/glyph_service/glyph_json.hpp"

namespace quorath {
namespace {

// Posts a request built around the sending half of a new reply slot and awaits the reply; the
// answer is the reply written as JSON, or the closed-queue and closed-slot texts.
template <typename Reply, typename MakeRequest, typename Write>
asio::awaitable<CommandAnswer> post_and_answer(const GlyphService& service, MakeRequest make_request,
                                               Write write) {
  auto [sender, receiver] = make_reply_slot<Reply>();
  if (auto returned = service.sender.send(make_request(std::move(sender))))
    co_return CommandAnswer::error(closed_queue_text);
  std::optional<Reply> reply = co_await receiver.receive();
  if (!reply) co_return CommandAnswer::error(closed_reply_text);
  if (!*reply) co_return CommandAnswer::error(std::move(reply->error()));
  co_return CommandAnswer::json_text(write(**reply));
}

} // namespace

asio::awaitable<CommandAnswer> font_families_command(std::shared_ptr<GlyphService> service) {
  auto [sender, receiver] = make_reply_slot<FamiliesReply>();
  // A failed send gives the request back and drops it here, which closes the slot at once.
  (void)service->sender.send(FamiliesRequest{std::move(sender)});
  std::optional<FamiliesReply> families = co_await receiver.receive();
  if (!families) co_return CommandAnswer::json_text("[]");
  co_return CommandAnswer::json_text(font_families_json(*families));
}

asio::awaitable<CommandAnswer> font_metrics_command(std::shared_ptr<GlyphService> service, FontSpec spec) {
  CommandAnswer answer = co_await post_and_answer<MetricsReply>(
      *service,
      [&](ReplySender<MetricsReply> reply) {
        return MetricsRequest{std::move(spec), std::move(reply)};
      },
      [](const FontMetrics& metrics) { return font_metrics_json(metrics); });
  co_return answer;
}

asio::awaitable<CommandAnswer> rasterize_command(std::shared_ptr<GlyphService> service, FontSpec spec,
                                                 std::string chars) {
  CommandAnswer answer = co_await post_and_answer<RasterizeReply>(
      *service,
      [&](ReplySender<RasterizeReply> reply) {
        return RasterizeRequest{std::move(spec), std::move(chars), std::move(reply)};
      },
      [](const std::vector<GlyphBitmap>& glyphs) { return glyph_bitmaps_json(glyphs); });
  co_return answer;
}

} // namespace quorath

#include "app/updates/update_commands.hpp"

#include <expected>
#include <memory>
#include <optional>

#include "app/config/program_config.hpp"
#include "app/updates/pending.hpp"
#include "app/updates/update_checker.hpp"
#include "platform/bridge/event_loop_hand_off.hpp"
#include "platform/runtime/runtime.hpp"

namespace quorath {
namespace {

// The UpdateInfo answer, members in their declared order.
std::string update_info_json(const UpdateOffer& offer) {
  return "{\"version\":" + write_compact_json(offer.version) +
         ",\"notes\":" + (offer.notes ? write_compact_json(*offer.notes) : std::string("null")) + "}";
}

std::expected<UpdateChecker, std::string> make_checker(const UpdateFacility& facility) {
  return UpdateChecker::create(facility, program_config().version);
}

} // namespace

asio::awaitable<CommandAnswer> check_update_command(ApplicationHandle, std::shared_ptr<Pending> pending,
                                                    std::shared_ptr<UpdateFacility> facility) {
  auto checker = make_checker(*facility);
  if (!checker) co_return CommandAnswer::error(std::move(checker.error()));
  auto check = [checker = std::move(*checker)] { return checker.check(); };
  std::expected<std::optional<UpdateOffer>, std::string> found = co_await run_blocking(std::move(check));
  // A failed check leaves an earlier offer where it is.
  if (!found) co_return CommandAnswer::error(std::move(found.error()));
  std::optional<std::string> answer;
  if (*found) answer = update_info_json(**found);
  pending->replace(std::move(*found));
  co_return answer ? CommandAnswer::json_text(std::move(*answer)) : CommandAnswer::null();
}

asio::awaitable<CommandAnswer> install_update_command(ApplicationHandle app, std::shared_ptr<Pending> pending,
                                                      std::shared_ptr<UpdateFacility> facility) {
  // Taken out for good: a failed install does not put it back.
  std::optional<UpdateOffer> offer = pending->take();
  if (!offer) co_return CommandAnswer::error(std::string(nothing_to_install_text));
  auto checker = make_checker(*facility);
  if (!checker) co_return CommandAnswer::error(std::move(checker.error()));
  auto install = [checker = std::move(*checker),
                  offer = std::move(*offer)]() -> std::expected<void, std::string> {
    // A bundle that cannot be replaced is said before the download, not after it.
    if (auto prepared = checker.prepare_install(offer); !prepared) return prepared;
    auto archive = checker.download(offer);
    if (!archive) return std::unexpected(archive.error());
    // Nothing is unpacked before the signature holds.
    if (auto verified = checker.verify(*archive, offer); !verified) return verified;
    return checker.install(*archive);
  };
  std::expected<void, std::string> installed = co_await run_blocking(std::move(install));
  if (!installed) co_return CommandAnswer::error(std::move(installed.error()));
  // Restarting runs the shell's exit work on the event loop: handed there, not waited for here.
  auto restart = [app] { return app.restart(); };
  ShellResult<void> restarted = co_await on_event_loop(app.shell(), std::move(restart));
  co_return CommandAnswer::error(restarted ? std::string("cannot restart") : std::move(restarted.error()));
}

} // namespace quorath

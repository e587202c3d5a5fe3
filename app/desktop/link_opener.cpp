/*
 * Routes outbound links and folder reveals to the desktop's own handlers. A script injected into
 * each page turns qualifying link clicks into calls to the shell operation opener.open_url.
 * page_operation handles that operation and opener.reveal_item_in_dir, and both end in the
 * injected Launcher. open_url checks the shape of its argument and then the access policy before
 * launching. The reveal operation opens the parent folder of an existing absolute path as a file
 * URI. Any other operation name gets nullopt, meaning no answer from this plugin.
 */
#include "app/desktop/link_opener.hpp"

#include <filesystem>

#include <glib.h>

#include "platform/bridge/json_errors.hpp"

namespace quorath {
namespace {

// A click with the primary button and neither Meta nor Alt, that the page has not handled,
// on a link (the nearest enclosing anchor with an address) that targets "_blank" or is made
// with Ctrl or Shift held, to an http, https, mailto or tel address.
constexpr const char* click_script = R"JS(
(function () {
  const schemes = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const start = event.target instanceof Element ? event.target : event.target && event.target.parentElement;
    const anchor = start ? start.closest("a[href]") : null;
    if (!anchor || !anchor.href) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let address;
    try { address = new URL(anchor.href, document.baseURI); } catch (error) { return; }
    if (!schemes.includes(address.protocol)) return;
    if (!window.quorath) return;
    event.preventDefault();
    window.quorath.shell("opener.open_url", { url: address.href }).catch(function (error) { console.error(error); });
  });
})();
)JS";

// Gives every bad-argument case of opener.open_url one error form. For example, key url with a
// missing field gives "invalid args `url` for operation opener.open_url: " followed by
// missing_field_text's text.
CommandAnswer refuse(std::string_view key, const std::string& reason) {
  return CommandAnswer::error("invalid args `" + std::string(key) +
                              "` for operation opener.open_url: " + reason);
}

} // namespace

std::string link_click_script() {
  return click_script;
}

LinkOpenerPlugin::LinkOpenerPlugin(AccessPolicy access, Launcher launcher)
    : m_access(access), m_launcher(std::move(launcher)) {}

std::vector<std::string> LinkOpenerPlugin::page_scripts() const {
  return {link_click_script()};
}

CommandAnswer LinkOpenerPlugin::open_url(const JsonValue& args) const {
  // A non-object argument and an object without url both report the missing-field text.
  if (!args.is_object() || !args.contains("url")) return refuse("url", missing_field_text("url"));
  const JsonValue& url = args.at("url");
  if (!url.is_string()) return refuse("url", invalid_type_text(url, "a string"));
  const std::string address = url.get<std::string>();
  // The policy check comes after the type check, so only string addresses reach it, and a refused
  // address never reaches the launcher.
  if (!m_access.allows_open_url(address))
    return CommandAnswer::error("the address " + address + " is not allowed to be opened");
  auto opened = m_launcher(address);
  // Success answers JSON null, and a launcher failure answers with the launcher's own text
  // unchanged.
  return opened ? CommandAnswer::null() : CommandAnswer::error(opened.error());
}

std::optional<CommandAnswer> LinkOpenerPlugin::page_operation(std::string_view operation,
                                                              const JsonValue& args, PluginWindow&) {
  if (operation == "opener.open_url") return open_url(args);
  if (operation == "opener.reveal_item_in_dir") {
    if (!args.is_object() || !args.contains("path") || !args.at("path").is_string())
      return CommandAnswer::error("invalid args `path` for operation opener.reveal_item_in_dir: " +
                                  missing_field_text("path"));
    // The folder that holds the item is shown with the desktop's file manager.
    const std::filesystem::path item(args.at("path").get<std::string>());
    // Relative paths are refused rather than resolved against the working directory. Nonexistent
    // items are refused too, and both cases give the same "no such item" text.
    if (!item.is_absolute() || !std::filesystem::exists(item))
      return CommandAnswer::error("no such item: " + item.string());
    // g_filename_to_uri needs an absolute filename, which the check above ensures. It returns a
    // newly allocated URI, or null on failure. The parent folder is what gets launched, not the
    // item itself.
    gchar* folder = g_filename_to_uri(item.parent_path().c_str(), nullptr, nullptr);
    if (!folder) return CommandAnswer::error("no such item: " + item.string());
    auto opened = m_launcher(folder);
    // Freed before the answer is built, so both the success path and the failure path release it.
    g_free(folder);
    return opened ? CommandAnswer::null() : CommandAnswer::error(opened.error());
  }
  return std::nullopt;
}

} // namespace quorath

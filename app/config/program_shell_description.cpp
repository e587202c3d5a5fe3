/*
 * Adapts the program context into the shell's description: product fields are copied, and each
 * callback captures the shared context, which therefore lives as long as any copy of a callback.
 */
#include "app/config/program_shell_description.hpp"

#include "app/assets/content_type.hpp"

namespace quorath {

ShellDescription describe_program(std::shared_ptr<const ProgramContext> program) {
  ShellDescription description;
  description.product_name = program->product.name;
  description.product_version = program->product.version_text;
  description.identifier = program->config.identifier;
  description.origin = program->config.page_origin;
  description.find_asset = [program](std::string_view path) -> std::expected<PageAsset, std::string> {
    auto bytes = program->assets.get(path);
    if (!bytes) return std::unexpected(std::string(describe(bytes.error())) + ": " + std::string(path));
    // The type comes from the path's extension, not from the stored entry; a failure reads like
    // "no such asset: /x.html".
    PageAsset asset{std::move(*bytes), std::string(content_type_of(path)), {}};
    // Only HTML responses carry a policy, whose script-src is extended by the shell's hashes and
    // that page's own.
    if (asset.content_type.starts_with("text/html"))
      asset.content_policy =
          program->config.content_policy.text_with_script_sources(program->assets.script_hashes(path));
    return asset;
  };
  description.allows_command = [program](std::string_view name) {
    return program->access.allows_command(name);
  };
  description.allows_shell_operation = [program](std::string_view name) {
    return program->access.allows_shell_operation(name);
  };
  return description;
}

} // namespace quorath

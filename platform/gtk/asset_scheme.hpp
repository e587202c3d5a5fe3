#pragma once
// Serves the program's pages through a URI scheme of its own ("quorath://localhost/index.html"):
// each file as the shell description finds it, with its content type and, for HTML pages, the
// content-security policy.
#include <webkit2/webkit2.h>

#include "platform/bridge/shell_description.hpp"

namespace quorath {

// Registers the scheme on `context`. `description` must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const ShellDescription& description);

} // namespace quorath

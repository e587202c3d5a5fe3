#pragma once
// Serves the program's pages from the embedded asset table through a URI scheme of its own
// ("quorath://localhost/index.html"), each response with its content type and, for HTML pages,
// the content-security policy.
#include <webkit2/webkit2.h>

#include "app/config/program_context.hpp"

namespace quorath {

// Registers the scheme on `context`. `program` must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const ProgramContext& program);

} // namespace quorath

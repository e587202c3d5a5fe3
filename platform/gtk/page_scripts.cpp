/*
 * Wraps the bridge script in a function whose LABEL is the JSON-quoted window label, so any label
 * stays a valid string.
 */
#include "platform/gtk/page_scripts.hpp"

#include "base/json_writer.hpp"

namespace quorath {

std::string page_bridge_script(std::string_view built, std::string_view window_label) {
  std::string script = "(function () {\n  const LABEL = ";
  append_json_string(script, window_label);
  script += ";\n";
  script += built;
  script += "})();\n";
  return script;
}

} // namespace quorath

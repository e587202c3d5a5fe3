#!/usr/bin/env bash
# Runs the layer check on small trees: one that keeps the layers, and one with an include, a link
# and a page import against them, which must fail naming exactly those.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree"/{base,core,glyphs,platform/shell,platform/bridge,platform/runtime,app/config}
echo 'add_library(quorath_base INTERFACE)' >"$tree/base/CMakeLists.txt"
echo 'add_library(quorath_config STATIC config.cpp)' >"$tree/app/config/CMakeLists.txt"
printf '#include "base/json.hpp"\n#include <vector>\n' >"$tree/core/session.cpp"
printf '#include "base/json.hpp"\n' >"$tree/glyphs/engine.cpp"
printf '#include "platform/shell/shell.hpp"\n#include "glyphs/engine.hpp"\n' >"$tree/app/config/config.cpp"
printf 'add_library(quorath_shell STATIC shell.cpp)\ntarget_link_libraries(quorath_shell\n  PUBLIC quorath_base)\n' \
  >"$tree/platform/shell/CMakeLists.txt"
printf '#include "platform/shell/shell.hpp"\n' >"$tree/platform/shell/shell.cpp"
printf '#include "platform/runtime/runtime.hpp"\n' >"$tree/platform/bridge/bridge.cpp"
# The page: automation uses settings, the entry both, and a test may reach across.
mkdir -p "$tree"/web/src/{settings,automation}
printf 'export const separator = ";";\n' >"$tree/web/src/settings/store.ts"
printf 'import {\n  separator,\n} from "../settings/store";\n' >"$tree/web/src/automation/runtime.ts"
printf 'import "./settings/store";\nimport { separator } from "./automation/runtime";\n' >"$tree/web/src/main.ts"
printf 'import { separator } from "../automation/runtime";\n' >"$tree/web/src/settings/store.test.ts"

if ! out=$(bash "$check" "$tree"); then
  echo "a tree that keeps the layers was refused:"
  echo "$out"
  exit 1
fi

printf '#include "platform/shell/shell.hpp"\n' >>"$tree/core/session.cpp"
printf '#include "core/session.hpp"\n' >>"$tree/glyphs/engine.cpp"
printf '  #  include "app/config/config.hpp"\n' >>"$tree/platform/shell/shell.cpp"
printf 'target_link_libraries(quorath_shell PRIVATE\n  quorath_config)\n' >>"$tree/platform/shell/CMakeLists.txt"
printf '#include "platform/gtk/page_window.hpp"\n' >>"$tree/platform/bridge/bridge.cpp"
printf 'import type { Trigger } from "../automation/runtime";\n' >"$tree/web/src/settings/export.ts"
if out=$(bash "$check" "$tree"); then
  echo "uses against the layers were let through"
  exit 1
fi
expected="against the layers: core/session.cpp:3 includes platform/shell/shell.hpp
against the layers: glyphs/engine.cpp:2 includes core/session.hpp
against the layers: platform/shell/shell.cpp:2 includes app/config/config.hpp
against the layers: platform/shell/CMakeLists.txt links quorath_config (defined in app/)
against the layers: platform/bridge/bridge.cpp:2 includes platform/gtk/page_window.hpp (platform/bridge may use: runtime)
against the layers: web/src/automation and web/src/settings import each other: web/src/automation/runtime.ts:3 imports ../settings/store; web/src/settings/export.ts:1 imports ../automation/runtime
6 use(s) against the direction of the layers (base <- core, glyphs <- platform <- app)"
if [[ $(sort <<<"$out") != $(sort <<<"$expected") ]]; then
  echo "unexpected report:"
  echo "$out"
  exit 1
fi
echo "layer check: 2 passed, 0 failed"

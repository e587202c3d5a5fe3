#!/usr/bin/env bash
# Builds the release tree and runs one benchmark, or all of them: core, glyphs, connection, page, triggers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
which=${1:-all}
run() {
  cmake --build --preset release -j "$(nproc)" --target "$1" quorath-client
  "build/release/bench/$2/$1"
}
# The game view in the real window, beside the headless native side on the same flood.
page() {
  cmake --build --preset release -j "$(nproc)" --target quorath-client
  python3 bench/page/page_bench.py build/release/app/quorath-client
}
triggers() {
  (cd web && npm ci --silent && npx vite-node bench/automation_bench.ts)
}
case $which in
  core) run core_bench core ;;
  glyphs) run glyphs_bench glyphs ;;
  connection) run connection_bench app ;;
  page) page ;;
  triggers) triggers ;;
  all) run core_bench core; run glyphs_bench glyphs; run connection_bench app; page; triggers ;;
  *) echo "usage: tools/bench.sh [core|glyphs|connection|page|triggers|all]" >&2; exit 2 ;;
esac

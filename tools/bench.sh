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
# The core benchmark, then one table of each pass's speed beside libtelnet's bare tokenizer.
run_core() {
  cmake --build --preset release -j "$(nproc)" --target core_bench
  local out
  out=$(mktemp)
  build/release/bench/core/core_bench --benchmark_out="$out" --benchmark_out_format=json
  python3 - "$out" <<'TABLE'
import json, sys
runs = {b["name"]: b["bytes_per_second"] / 1e6 for b in json.load(open(sys.argv[1]))["benchmarks"]}
bare = runs.get("BM_LibtelnetTokenize")
print(f"{'pass':36} {'MB/s':>9} {'of libtelnet':>13}")
for name, speed in runs.items():
    print(f"{name:36} {speed:9.1f} {speed / bare if bare else float('nan'):13.2f}")
TABLE
  rm -f "$out"
}
case $which in
  core) run_core ;;
  glyphs) run glyphs_bench glyphs ;;
  connection) run connection_bench app ;;
  page) page ;;
  triggers) triggers ;;
  all) run_core; run glyphs_bench glyphs; run connection_bench app; page; triggers ;;
  *) echo "usage: tools/bench.sh [core|glyphs|connection|page|triggers|all]" >&2; exit 2 ;;
esac

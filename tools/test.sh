#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build, once with
# AddressSanitizer + UndefinedBehaviorSanitizer, then the session-core fuzzer for a bounded time.
# Any failure exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
echo "== house style"
bash tools/check-format.sh
bash tools/check-web-lint.sh
echo "== layers"
bash tools/check-layers.sh
jobs=$(nproc)

run_build() {
  local preset=$1; shift
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --test-dir "build/$preset" --output-on-failure -j "$jobs" --timeout 300 "$@"
}

run_build release
# End-to-end tests drive the real windowed program; they run once, in the normal build.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_build sanitize -LE e2e

if [[ -x tools/fuzz.sh ]]; then
  echo "== fuzzing the session core"
  bash tools/fuzz.sh "${QUORATH_FUZZ_SECONDS:-45}"
fi
echo "== all tests passed"

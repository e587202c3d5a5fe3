#!/usr/bin/env bash
# Builds the session-core fuzzer with clang-14 (libFuzzer, ASan, UBSan) in build/fuzz and runs it
# for at most SECONDS seconds (60 at most) from a copy of the committed seed corpus.
# Usage: tools/fuzz.sh [SECONDS]   Exits non-zero when the fuzzer finds a crash or a mismatch.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-45}
if ! [[ $seconds =~ ^[0-9]+$ ]] || (( seconds < 1 )); then
  echo "usage: tools/fuzz.sh SECONDS (1 to 60)" >&2
  exit 2
fi
(( seconds > 60 )) && seconds=60

build=build/fuzz
CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORATH_WERROR=ON >/dev/null
ninja -C "$build" session_feed_fuzzer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp fuzz/corpus/session_feed/* "$work/"
mkdir -p "$build/artifacts"

# The corpus is a scratch copy: what the run adds is thrown away; crash inputs are kept in
# build/fuzz/artifacts for reproduction. A small quarantine and short allocation stacks keep the
# run's memory flat over hours (the defaults hold hundreds of MB of freed blocks and stacks);
# use-after-free is still caught for the most recently freed 16 MB.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=16:malloc_context_size=8 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/session_feed_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -max_len=4096 -dict=fuzz/session_feed.dict -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$work"

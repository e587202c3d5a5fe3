#!/usr/bin/env bash
# Configures the tree with -DQUORATH_BUILD_DESKTOP=OFF and checks that nothing in that build
# compiles against or links GTK or WebKit, and that no end-to-end test is registered.
set -euo pipefail
source_dir=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

cmake -S "$source_dir" -B "$build" -G Ninja -DQUORATH_BUILD_DESKTOP=OFF -DQUORATH_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
failed=0
for toolkit in gtk-3.0 webkit2gtk-4.1 libgtk-3 libwebkit2gtk-4.1; do
  if grep -q -- "$toolkit" "$build/build.ninja"; then
    echo "the build without the desktop still uses $toolkit:"
    grep -o -- "[^ ]*$toolkit[^ ]*" "$build/build.ninja" | sort -u | head -5
    failed=1
  fi
done
registered=$(ctest --test-dir "$build" -N -L e2e | sed -nE 's/^Total Tests: ([0-9]+)$/\1/p')
if [[ $registered != 0 ]]; then
  echo "the build without the desktop registers $registered end-to-end tests"
  failed=1
fi
((failed == 0)) && echo "desktop off: 1 passed, 0 failed"
exit $failed

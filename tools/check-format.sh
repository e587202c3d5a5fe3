#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from the house style of .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h' '*.cc' | grep -v '^web/')
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/quorath-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/quorath-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  rm -f /tmp/quorath-format.$$
  echo "run: clang-format -i <file> (the style is .clang-format)"
  exit 1
fi
rm -f /tmp/quorath-format.$$

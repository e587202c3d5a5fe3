#!/usr/bin/env bash
# Fails when the native side writes other messages for the golden stream than the committed ones.
#   check_golden.sh WRITER GOLDEN
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$1" "$out"
if ! cmp -s "$out" "$2"; then
  echo "the native side now writes other messages for the golden stream:"
  diff "$2" "$out" | head -20
  echo "if that is meant, write them anew: $1 $2 (and see that the page's scanner still reads them)"
  exit 1
fi
echo "golden events: the native side writes the committed messages"

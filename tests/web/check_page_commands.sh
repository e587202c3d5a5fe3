#!/usr/bin/env bash
# Fails when the committed page command list is not what the command table gives.
#   check_page_commands.sh WRITER COMMITTED
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$1" "$dir/page_commands.ts"
if ! diff -u "$2" "$dir/page_commands.ts" >"$dir/diff"; then
  echo "web/src/page_commands.ts is not what the command table gives:"
  head -40 "$dir/diff"
  echo "write it anew (cmake --build --preset release --target page_commands) and commit it"
  exit 1
fi
echo "page command list: the committed file is the command table's"

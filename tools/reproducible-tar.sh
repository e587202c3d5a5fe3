#!/usr/bin/env bash
# Packs FOLDER (a folder inside BASE) as a gzip-compressed tar archive that depends only on the
# files' names, contents and execute bits: entries sorted by name, owner and group 0, every time
# SOURCE_DATE_EPOCH (else the last commit's time, else 0), no gzip name or time.
#
#   bash tools/reproducible-tar.sh BASE FOLDER OUT
set -euo pipefail
(($# == 3)) || { echo "usage: reproducible-tar.sh BASE FOLDER OUT" >&2; exit 2; }
base=$1 folder=$2 out=$3
root=$(cd "$(dirname "$0")/.." && pwd)
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)}
# Only the execute bit is the packer's choice: everything else is the same for every run.
find "$base/$folder" -type d -exec chmod 0755 {} +
find "$base/$folder" -type f -perm -u+x -exec chmod 0755 {} +
find "$base/$folder" -type f ! -perm -u+x -exec chmod 0644 {} +
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" --format=gnu \
  -C "$base" -cf - "$folder" | gzip -9n >"$out"

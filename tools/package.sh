#!/usr/bin/env bash
# Makes the update archive of the application bundle from a release build: a gzip-compressed
# tar archive whose root holds the program quorath-client, the windowed client
# quorath-client-desktop that it starts (when the build has the desktop shell), its .desktop file
# and its icon (no top folder), as the updater unpacks it.
#
#   bash tools/package.sh [--build DIR] [--out FILE]
#
# DIR defaults to build/release (built first when the program is missing); FILE defaults to
# DIR/quorath-client-<version>-linux-x86_64.tar.gz. Prints the archive's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
out=""
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "package.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
version=$(sed -n 's/^project(quorath_client VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
program="$build/app/quorath-client"
if [[ ! -x $program ]]; then
  [[ $build == "$root/build/release" ]] || { echo "package.sh: no program at $program" >&2; exit 1; }
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target quorath_client)
fi
out=${out:-"$build/quorath-client-$version-linux-x86_64.tar.gz"}

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
install -m 0755 "$program" "$staging/quorath-client"
entries=(quorath-client)
if [[ -x $build/app/quorath-client-desktop ]]; then
  install -m 0755 "$build/app/quorath-client-desktop" "$staging/quorath-client-desktop"
  entries+=(quorath-client-desktop)
fi
install -m 0644 "$root/packaging/quorath-client.desktop" "$staging/quorath-client.desktop"
install -m 0644 "$root/packaging/quorath-client.svg" "$staging/quorath-client.svg"
tar --owner=0 --group=0 --numeric-owner --sort=name -C "$staging" -czf "$out.part" \
  "${entries[@]}" quorath-client.desktop quorath-client.svg
mv "$out.part" "$out"
echo "$out"

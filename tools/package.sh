#!/usr/bin/env bash
# Makes the release archive of the application bundle: builds the programs first (incrementally,
# so the archive never holds a stale program), strips them, keeps their debug info apart, and
# packs the bundle as one top folder quorath-client-<version>/ holding the program
# quorath-client, the windowed client quorath-client-desktop that it starts (when the build has
# the desktop shell), its .desktop file, its icon and the manifest of these files, which the
# updater checks before it replaces a folder.
#
#   bash tools/package.sh [--build DIR] [--out FILE] [--test-key]
#
# DIR defaults to build/release (configured first when it never was); FILE defaults to
# DIR/quorath-client-<version>-linux-x86_64.tar.gz. The debug info goes to DIR/debug-info, under
# .build-id/ as gdb looks for it. A release build must carry a real update key and endpoint;
# --test-key packs a build with the placeholders, for tests that give the key at run time.
# The archive is reproducible: the same programs give the same bytes (times from
# SOURCE_DATE_EPOCH, else the last commit's time). Prints the archive's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
out=""
test_key=0
fail() { echo "package.sh: $*" >&2; exit 1; }
while (($#)); do
  case $1 in
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --out) out=$2; shift 2 ;;
    --test-key) test_key=1; shift ;;
    *) echo "package.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

if [[ ! -f $build/CMakeCache.txt ]]; then
  [[ $build == "$root/build/release" ]] || fail "no configured build in $build"
  (cd "$root" && cmake --preset release >/dev/null)
fi
settings="$build/release-settings.env"
# QUORATH_VERSION, QUORATH_UPDATES_CONFIGURED, QUORATH_BUILD_DESKTOP, as the build was configured.
read_settings() {
  [[ -f $settings ]] || fail "$settings is missing: configure the build again"
  source "$settings"
  if ((!test_key)) && [[ $QUORATH_UPDATES_CONFIGURED != 1 ]]; then
    fail "this build has the placeholder update key or endpoint, so its clients could never update." \
         "Configure it with -DQUORATH_UPDATE_PUBKEY and -DQUORATH_UPDATE_ENDPOINT (README, \"Releasing an update\")."
  fi
}
read_settings

programs=(quorath-client)
targets=(quorath_client)
if [[ $QUORATH_BUILD_DESKTOP == ON ]]; then
  programs+=(quorath-client-desktop)
  targets+=(quorath_client_desktop)
fi
cmake --build "$build" --target "${targets[@]}" >&2
# The build configures itself again when CMakeLists.txt changed (a raised version): read anew.
read_settings

version=$QUORATH_VERSION
top="quorath-client-$version"
out=${out:-"$build/quorath-client-$version-linux-x86_64.tar.gz"}
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
mkdir "$staging/$top"

# The stripped program in the bundle; its debug info under debug-info/.build-id/xx/rest.debug.
strip_into() {
  local program=$1 shipped=$2
  local id
  id=$(readelf -n "$program" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  [[ -n $id ]] || fail "$program has no build id"
  local debug="$build/debug-info/.build-id/${id:0:2}/${id:2}.debug"
  mkdir -p "$(dirname "$debug")"
  objcopy --only-keep-debug --compress-debug-sections=zlib "$program" "$debug"
  objcopy --strip-debug --strip-unneeded "$program" "$shipped"
  chmod 0755 "$shipped"
}
for program in "${programs[@]}"; do
  strip_into "$build/app/$program" "$staging/$top/$program"
done
install -m 0644 "$root/packaging/quorath-client.desktop" "$staging/$top/quorath-client.desktop"
install -m 0644 "$root/packaging/quorath-client.svg" "$staging/$top/quorath-client.svg"
printf '%s\n' "${programs[@]}" quorath-client.desktop quorath-client.svg | LC_ALL=C sort \
  >"$staging/$top/quorath-client.manifest"
chmod 0644 "$staging/$top/quorath-client.manifest"

bash "$root/tools/reproducible-tar.sh" "$staging" "$top" "$out.part"
mv "$out.part" "$out"
echo "$out"

#!/usr/bin/env bash
# The release tooling: an archive made twice from the same files is the same to the byte, with
# sorted entries, owner 0 and the source date; a build with the placeholder update key is refused
# before anything is built or packed.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Two stagings of the same files, made at other times under another umask.
stage() {
  local base=$1 mask=$2
  mkdir -p "$base/quorath-client-9.9.9/sub"
  (umask "$mask"
   printf 'program' >"$base/quorath-client-9.9.9/quorath-client"
   chmod +x "$base/quorath-client-9.9.9/quorath-client"
   printf 'b' >"$base/quorath-client-9.9.9/b.txt"
   printf 'a' >"$base/quorath-client-9.9.9/sub/a.txt")
  touch -d "@$3" "$base/quorath-client-9.9.9"/* "$base/quorath-client-9.9.9/sub/a.txt"
}
stage "$work/one" 022 1000000000
stage "$work/two" 077 1600000000
export SOURCE_DATE_EPOCH=1700000000
bash "$source_dir/tools/reproducible-tar.sh" "$work/one" quorath-client-9.9.9 "$work/one.tar.gz"
sleep 1
bash "$source_dir/tools/reproducible-tar.sh" "$work/two" quorath-client-9.9.9 "$work/two.tar.gz"
[[ $(sha256sum <"$work/one.tar.gz") == $(sha256sum <"$work/two.tar.gz") ]] ||
  fail "the same files give other archive bytes"
listing=$(tar -tvzf "$work/one.tar.gz" --numeric-owner)
names=$(tar -tzf "$work/one.tar.gz")
expected_names=$'quorath-client-9.9.9/\nquorath-client-9.9.9/b.txt\nquorath-client-9.9.9/quorath-client\nquorath-client-9.9.9/sub/\nquorath-client-9.9.9/sub/a.txt'
[[ $names == "$expected_names" ]] || fail "entries are not sorted by name: $names"
grep -qv ' 0/0 ' <<<"$listing" && fail "an entry is not owned by 0/0: $listing"
[[ $(grep -c '2023-11-14' <<<"$listing") == 5 ]] || fail "entries do not carry the source date: $listing"
grep -q -- '-rwxr-xr-x .*quorath-client-9.9.9/quorath-client$' <<<"$listing" || fail "the program lost its execute bit: $listing"

# A build with the placeholder key: refused before building, and nothing is written.
fake="$work/build"
mkdir -p "$fake"
touch "$fake/CMakeCache.txt"
printf 'QUORATH_VERSION=9.9.9\nQUORATH_UPDATES_CONFIGURED=0\nQUORATH_BUILD_DESKTOP=ON\n' >"$fake/release-settings.env"
if output=$(bash "$source_dir/tools/package.sh" --build "$fake" 2>&1); then
  fail "package.sh made a release of a build with the placeholder key"
fi
grep -q "placeholder update key" <<<"$output" || fail "package.sh does not say why: $output"
[[ -z $(find "$fake" -name '*.tar.gz*') ]] || fail "package.sh left an archive"

((failed == 0)) && echo "release archive: all checks passed"
exit $failed

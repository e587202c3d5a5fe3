#!/usr/bin/env bash
# Signs an update archive with minisign (prehashed Ed25519) and writes the release description
# that the update endpoint serves as .../client/latest-linux.json (docs/updates.md).
#
#   bash tools/sign-update.sh --archive FILE --secret-key KEY --url URL [--version X.Y.Z]
#                             [--notes TEXT] [--pub-date DATE] [--out FILE]
#
# URL is the https address the archive will be served from. The version is the one the archive
# was made for (its top folder quorath-client-<version>/); --version, when given, must agree with
# it. The signature goes to FILE.minisig beside the archive, the description (with the bundle's
# unpacked size, so a client can tell before the download whether it fits) to --out (default:
# latest-linux.json beside the archive). A key made with `minisign -G -W` has no password;
# otherwise minisign asks for it at each signing.
set -euo pipefail
archive="" key="" version="" url="" notes="" pub_date="" out=""
have_notes=0
while (($#)); do
  case $1 in
    --archive) archive=$2; shift 2 ;;
    --secret-key) key=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --url) url=$2; shift 2 ;;
    --notes) notes=$2; have_notes=1; shift 2 ;;
    --pub-date) pub_date=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "sign-update.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for required in archive key url; do
  [[ -n ${!required} ]] || { echo "sign-update.sh: --${required/key/secret-key} is required" >&2; exit 2; }
done
[[ $url == https://* ]] || { echo "sign-update.sh: --url must be an https address" >&2; exit 2; }
[[ -f $archive ]] || { echo "sign-update.sh: no archive at $archive" >&2; exit 2; }
# The archive's own version and unpacked size, when it is a bundle archive.
read -r packed_version unpacked_size < <(python3 - "$archive" <<'PY'
import sys, tarfile
try:
    with tarfile.open(sys.argv[1], "r:gz") as archive:
        members = archive.getmembers()
except (tarfile.TarError, OSError, EOFError):
    print("- -")
    sys.exit(0)
tops = {m.name.split("/", 1)[0] for m in members}
top = tops.pop() if len(tops) == 1 else ""
version = top[len("quorath-client-"):] if top.startswith("quorath-client-") else "-"
print(version or "-", sum(m.size for m in members if m.isfile()))
PY
)
if [[ $packed_version != - ]]; then
  if [[ -n $version && $version != "$packed_version" ]]; then
    echo "sign-update.sh: --version $version but the archive was made for $packed_version" >&2
    exit 2
  fi
  version=$packed_version
fi
[[ -n $version ]] || { echo "sign-update.sh: --version is required for an archive without a top folder" >&2; exit 2; }
[[ $version =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$ ]] ||
  { echo "sign-update.sh: --version must be a semantic version" >&2; exit 2; }
command -v minisign >/dev/null || { echo "sign-update.sh: minisign is not installed (tools/setup.sh)" >&2; exit 1; }
out=${out:-"$(dirname "$archive")/latest-linux.json"}
pub_date=${pub_date:-$(date -u +%Y-%m-%dT%H:%M:%SZ)}

minisign -S -s "$key" -m "$archive" -x "$archive.minisig" -t "quorath-client $version $(basename "$archive")" >&2
signature=$(base64 -w0 "$archive.minisig")

VERSION=$version NOTES=$notes HAVE_NOTES=$have_notes PUB_DATE=$pub_date URL=$url SIGNATURE=$signature \
  UNPACKED_SIZE=$unpacked_size \
  python3 - "$out" <<'PY'
import json, os, sys
env = os.environ
release = {
    "version": env["VERSION"],
    "notes": env["NOTES"] if env["HAVE_NOTES"] == "1" else None,
    "pub_date": env["PUB_DATE"],
    "platforms": {"linux-x86_64": {"url": env["URL"], "signature": env["SIGNATURE"]}},
}
if env["UNPACKED_SIZE"] != "-":
    release["platforms"]["linux-x86_64"]["unpacked_size"] = int(env["UNPACKED_SIZE"])
with open(sys.argv[1] + ".part", "w", encoding="utf-8") as f:
    json.dump(release, f, indent=2, ensure_ascii=False)
    f.write("\n")
os.replace(sys.argv[1] + ".part", sys.argv[1])
PY
echo "$out"

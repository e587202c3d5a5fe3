#!/usr/bin/env bash
# Fails when code reaches against the direction of the layers: base at the bottom, then core and
# glyphs beside each other (glyphs uses base only), then platform, then app (the page in web/
# stands apart). A folder may include headers of the layers listed for it, and its CMake targets
# may link only libraries defined in those layers; inside platform/, the services and backends
# keep an order of their own (below). Usage: check-layers.sh [tree] (default: this repository).
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# The layers each folder may use.
declare -A allowed=(
  [base]="base"
  [core]="base core"
  [glyphs]="base glyphs"
  [platform]="base core glyphs platform"
  [app]="base core glyphs platform app"
)

failures=0
refuse() {
  echo "against the layers: $1"
  failures=$((failures + 1))
}

# Every library with the layer whose folder defines it.
declare -A library_layer=()
for layer in "${!allowed[@]}"; do
  [[ -d $layer ]] || continue
  while IFS= read -r name; do
    library_layer[$name]=$layer
  done < <(find "$layer" -name CMakeLists.txt -exec sed -nE 's/^[[:space:]]*add_library\(([A-Za-z0-9_]+).*/\1/p' {} +)
done

for layer in "${!allowed[@]}"; do
  [[ -d $layer ]] || continue
  # Includes of the tree's own headers: "folder/...".
  while IFS=: read -r file line include; do
    target=${include%%/*}
    [[ -n ${allowed[$target]+set} ]] || continue
    [[ " ${allowed[$layer]} " == *" $target "* ]] || refuse "$file:$line includes $include"
  done < <(grep -rnE --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.cc' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$layer" |
             sed -E 's/^([^:]+):([0-9]+):.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2:\3/')
  # Links: every library name in a target_link_libraries of this layer's CMake files.
  while IFS= read -r file; do
    while IFS= read -r word; do
      used=${library_layer[$word]:-}
      [[ -n $used ]] || continue
      [[ " ${allowed[$layer]} " == *" $used "* ]] || refuse "$file links $word (defined in $used/)"
    done < <(tr '\n' ' ' <"$file" | grep -oE 'target_link_libraries\([^)]*\)' | tr -s ' ()' '\n' | grep -E '^[A-Za-z0-9_]+$' || true)
  done < <(find "$layer" -name CMakeLists.txt)
done

# Inside the platform layer the backends sit on small services: the bridge (what every backend
# speaks) never reaches the GTK shell or any other backend, so that a macOS shell can take the
# GTK one's place. A folder of platform/ not listed here may use nothing else of platform/.
declare -A platform_allowed=(
  [runtime]=""
  [files]=""
  [process]=""
  [dialogs]=""
  [bridge]="runtime"
  [keychain]="files"
  [updater]="files"
  [gtk]="bridge dialogs files process runtime"
)
if [[ -d platform ]]; then
  while IFS=: read -r file line include; do
    from=${file#platform/}
    from=${from%%/*}
    used=${include#platform/}
    used=${used%%/*}
    [[ $used == "$from" || $include != platform/*/* ]] && continue
    [[ " ${platform_allowed[$from]:-} " == *" $used "* ]] || refuse "$file:$line includes $include (platform/$from may use: ${platform_allowed[$from]:-nothing of platform/})"
  done < <(grep -rnE --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.cc' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/[^"]+"' platform |
             sed -E 's/^([^:]+):([0-9]+):.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2:\3/')
fi

if ((failures > 0)); then
  echo "$failures use(s) against the direction of the layers (base <- core, glyphs <- platform <- app)"
  exit 1
fi

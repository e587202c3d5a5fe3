#!/usr/bin/env bash
# Fails when code reaches against the direction of the layers: base at the bottom, then core and
# glyphs beside each other (glyphs uses base only), then platform, then app (the page in web/
# stands apart, its folders depending one way, below; so do the core's files). A folder may include headers of the layers listed for it, and its CMake targets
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

# Refuses each quoted include under <folder> that reaches a folder the rule table <rules> does not
# list for the includer's own folder; folders are named below <prefix> ("" for the layers).
# <unlisted> says what an include of a folder the table does not name is: "ignored" (a header
# from outside the tree, "nlohmann/json.hpp") or "refused". Refusals inside a layer name what
# the includer's folder may use.
check_includes() {
  local -n rules=$1
  local prefix=$2 folder=$3 unlisted=$4
  local file line include from used note
  while IFS=: read -r file line include; do
    [[ $include == "$prefix"*/* ]] || continue
    from=${file#"$prefix"}
    from=${from%%/*}
    used=${include#"$prefix"}
    used=${used%%/*}
    [[ $used == "$from" ]] && continue
    [[ $unlisted == refused || -n ${rules[$used]+set} ]] || continue
    [[ " ${rules[$from]:-} " == *" $used "* ]] && continue
    note=""
    [[ -n $prefix ]] && note=" (${prefix}$from may use: ${rules[$from]:-nothing of $prefix})"
    refuse "$file:$line includes $include$note"
  done < <(grep -rnE --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.cc' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$folder" |
             sed -E 's/^([^:]+):([0-9]+):.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2:\3/')
}

for layer in "${!allowed[@]}"; do
  [[ -d $layer ]] || continue
  check_includes allowed "" "$layer" ignored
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
  check_includes platform_allowed platform/ platform refused
fi

# Inside the core its files depend one way: a header and its source are one unit, and no unit
# reaches back to a unit that includes it (tsort finds such a loop).
if [[ -d core ]]; then
  loop=$(grep -rnE --include='*.cpp' --include='*.hpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"core/[^"]+"' core |
           sed -E 's/^([^:]+)\.(cpp|hpp):[0-9]+:.*"(core\/[^"]+)\.(hpp|h)".*/\1 \3/' | awk '$1 != $2' |
           tsort 2>&1 >/dev/null | sed -n 's/^tsort: //p' | grep -v 'input contains a loop' | tr '\n' ' ' || true)
  [[ -z $loop ]] || refuse "files of core/ include each other in a loop: $loop"
fi

# The page's folders (web/src/*/) depend one way: two folders that import each other cannot be
# read, tested or moved apart. A test may import whatever it exercises together, so tests are not
# counted; files directly in web/src/ (the page's entry and its shared bridge) are no folder.
if [[ -d web/src ]]; then
  declare -A page_import=()
  while IFS=$'\t' read -r from to where; do
    [[ -n ${page_import["$from $to"]+set} ]] || page_import["$from $to"]=$where
  done < <(grep -rnE --include='*.ts' --include='*.tsx' --exclude='*.test.ts' --exclude='*.test.tsx' \
             "(from|import)[[:space:]]*\(?[\"'][.][.]?/" web/src |
             awk -F: '{
               file = substr($1, length("web/src/") + 1)
               parts = split(file, dir, "/")
               if (parts < 2) next
               match($0, /["'\''][.][.]?\/[^"'\'']+/)
               spec = substr($0, RSTART + 1, RLENGTH - 1)
               path = ""
               for (i = 1; i < parts; i++) path = path dir[i] "/"
               steps = split(path spec, step, "/")
               depth = 0
               for (i = 1; i <= steps; i++) {
                 if (step[i] == "..") depth--
                 else if (step[i] != "." && step[i] != "") resolved[++depth] = step[i]
               }
               if (depth >= 2 && resolved[1] != dir[1]) printf "%s\t%s\t%s:%s imports %s\n", dir[1], resolved[1], $1, $2, spec
             }')
  for pair in "${!page_import[@]}"; do
    read -r from to <<<"$pair"
    [[ $from < $to && -n ${page_import["$to $from"]+set} ]] || continue
    refuse "web/src/$from and web/src/$to import each other: ${page_import[$pair]}; ${page_import["$to $from"]}"
  done
fi

if ((failures > 0)); then
  echo "$failures use(s) against the direction of the layers (base <- core, glyphs <- platform <- app)"
  exit 1
fi

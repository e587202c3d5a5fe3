#!/usr/bin/env bash
# Builds the page into the folder given (default: dist), with the locked dependencies installed
# first when they are missing or out of date.
set -euo pipefail
cd "$(dirname "$0")"
out=${1:-dist}
source ./deps.sh
# Building only reads node_modules: other builds may do the same meanwhile.
npm run --silent build -- --outDir "$out" --emptyOutDir --logLevel warn

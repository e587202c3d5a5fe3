#!/usr/bin/env bash
# Builds the page into the folder given (default: dist). Installs the locked dependencies first
# when they are missing or older than package-lock.json. Several build folders may run this at
# once: one lock guards the shared node_modules while it is installed.
set -euo pipefail
cd "$(dirname "$0")"
out=${1:-dist}

exec 9>"${TMPDIR:-/tmp}/quorath-page-install.lock"
flock 9
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
# Building only reads node_modules: other builds may do the same meanwhile.
flock -s 9
npm run --silent build -- --outDir "$out" --emptyOutDir --logLevel warn

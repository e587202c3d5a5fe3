#!/usr/bin/env bash
# Installs what is missing, builds the client and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target quorath-client
exec build/release/app/quorath-client "$@"

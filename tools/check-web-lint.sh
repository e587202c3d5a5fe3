#!/usr/bin/env bash
# Fails when the page's code breaks its lint rules (web/eslint.config.js).
set -euo pipefail
cd "$(dirname "$0")/../web"
source ./deps.sh
npm run --silent lint

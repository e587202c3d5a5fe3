#!/usr/bin/env bash
# Fails when the page's code breaks its lint rules (web/eslint.config.js) or differs from its
# formatting (web/.prettierrc.json).
set -euo pipefail
cd "$(dirname "$0")/../web"
source ./deps.sh
npm run --silent lint
npm run --silent format:check

#!/usr/bin/env bash
# Builds everything and starts the player, with the file given (if any).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec build/default/bin/zarvviewer "$@"

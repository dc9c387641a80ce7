#!/usr/bin/env bash
# Builds everything and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec build/default/bin/zarvcutter "$@"

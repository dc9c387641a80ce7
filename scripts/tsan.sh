#!/usr/bin/env bash
# The tests that start threads (CTest label "threads"), built and run under
# ThreadSanitizer (the "tsan" preset, build/tsan). Only the labelled test
# programs and what they need are built. A reported race fails its test;
# cmake/tsan.supp holds the suppressions for outside libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
jobs=$(nproc)
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

#!/usr/bin/env bash
# Builds everything and runs every test: once in the plain build, then once
# under AddressSanitizer and UndefinedBehaviorSanitizer. Headless: Qt's
# offscreen platform and SDL's dummy audio driver. Then every fuzz target is
# fuzzed coverage-guided for a short fixed time (scripts/fuzz.sh), and the
# tests that start threads run under ThreadSanitizer (scripts/tsan.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=$(nproc)
status=0
for preset in asan default; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" || status=1
done
bash scripts/fuzz.sh 20 || status=1
bash scripts/tsan.sh || status=1
exit $status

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
failed=()
# The steps' own output is long: what failed is repeated at the very end, so
# the tail of a CI log names it.
note_failures() {
  local step=$1 list=build/$1/Testing/Temporary/LastTestsFailed.log
  failed+=("$step")
  [ -s "$list" ] && sed "s/^/  $step: /" "$list" >>build/failed-tests.txt
  return 0
}
rm -f build/failed-tests.txt
for preset in asan default; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" --output-on-failure || { status=1; note_failures "$preset"; }
done
bash scripts/fuzz.sh 20 || { status=1; note_failures fuzz; }
bash scripts/tsan.sh || { status=1; note_failures tsan; }
if [ $status -ne 0 ]; then
  echo "FAILED steps: ${failed[*]}"
  [ -f build/failed-tests.txt ] && cat build/failed-tests.txt
fi
exit $status

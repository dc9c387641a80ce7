#!/usr/bin/env bash
# Coverage-guided fuzzing of every fuzz target: builds them with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (the "fuzz"
# preset, build/fuzz), makes their seeds, and runs each for SECONDS seconds
# (default 20), as many at once as there are cores, with value profiling.
#
#   bash scripts/fuzz.sh [SECONDS] [REGEX]
#
# REGEX picks targets by name (ctest -R). Each target keeps the corpus it
# grows in build/fuzz/fuzz-work/<target>/corpus for the next run; a finding
# fails the run with libFuzzer's report and the input as hex and base64 in
# the log (its file stays in build/fuzz/fuzz-work/<target>/findings).
# ZARV_FUZZ_OPTIONS adds libFuzzer options, e.g. "-max_len=65536".
#
# A new target is a source file defining LLVMFuzzerTestOneInput and one call
# of zarv_add_fuzzer (cmake/zarv.cmake) beside the tests of the reader it
# feeds, with its seeds (made by a fixture when they are made at test time):
# it joins this run, and CI's, by its "fuzz" label. The readers that come
# with the windows (the file list, the equaliser settings, the MPEG file
# information, MIDI files, skins) get theirs so. An input a run finds goes
# into testing/bad-input with a test that reads it once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export ZARV_FUZZ_SECONDS=${1:-20}
filter=()
[ $# -ge 2 ] && filter=(-R "$2")
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
# The sanitizers report to libFuzzer, which prints the stack and saves the
# input; leaks are findings too.
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=$(nproc)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs" "${filter[@]}"

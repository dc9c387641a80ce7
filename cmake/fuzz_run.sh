#!/bin/sh
# fuzz_run.sh TARGET [SEED...]: coverage-guided fuzzing of one libFuzzer
# target, as CTest runs it in the "fuzz" build.
#
# The target starts from its seeds (those that exist) plus the corpus an
# earlier run of it left, for ZARV_FUZZ_SECONDS seconds (default 20), with
# value profiling. ZARV_FUZZ_OPTIONS adds libFuzzer options. A finding (a
# crash, a sanitizer report, a leak, a timeout, an allocation beyond the
# limit) fails the run: libFuzzer's report with its stack is printed, and
# each input it saved as hex and base64, so the log alone reproduces it.
set -u
target=$1
shift
name=$(basename "$target")
work=${ZARV_FUZZ_WORK:-$(dirname "$target")/../fuzz-work}/$name
mkdir -p "$work/corpus" "$work/findings"
rm -f "$work/findings"/*
for seed in "$@"; do
  [ -f "$seed" ] && cp "$seed" "$work/corpus/"
done

# Each input may take 10 s and 2 GiB at most, one allocation 512 MiB:
# bounds that no legitimate small input comes near.
"$target" -max_total_time="${ZARV_FUZZ_SECONDS:-20}" -use_value_profile=1 -timeout=10 \
  -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix="$work/findings/" \
  ${ZARV_FUZZ_OPTIONS:-} "$work/corpus" >"$work/log" 2>&1
status=$?

grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/log"
if [ "$status" -eq 0 ]; then
  echo "$name: no finding"
  exit 0
fi
echo "$name: libFuzzer ended with status $status; its report:"
# The report starts at the sanitizer's or libFuzzer's first error line.
sed -n '/==[0-9]*==\|ERROR: libFuzzer\|runtime error/,$p' "$work/log" | head -200
for finding in "$work/findings"/*; do
  [ -f "$finding" ] || continue
  echo "finding $(basename "$finding"), $(wc -c <"$finding") bytes, hex:"
  od -An -tx1 -v "$finding" | head -64
  echo "base64:"
  base64 "$finding"
done
exit 1

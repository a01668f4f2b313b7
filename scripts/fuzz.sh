#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each on a copy of its seed corpus for SECONDS (30 unless
# given), all at once. Prints every target's executions and coverage; fails, naming the input that
# crashed, leaked or hung, when any target found one. Installs missing packages first (as root).
#   fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [SECONDS]" >&2; exit 2; }
targets=(cue_sheet description_file drive_replies dispatch_invoke overlap_search accurate_rip_response musicbrainz_answer disc_codes ctdb_answer ctdb_repair)

echo "== fuzz (${seconds}s per target) =="
scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# Absolute paths: a target may change its working folder to its own scratch folder.
work=$PWD/build/fuzz/short
rm -rf "$work"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  cp fuzz/corpus/"$target"/* "$work/$target/corpus/"
  build/fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$work/$target/artifacts/" "$work/$target/corpus" >"$work/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log=$work/$target.log
  result=0
  wait "${pids[$i]}" || result=$?
  echo "-- $target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log" || true
  if [ "$result" -ne 0 ]; then
    status=1
    found=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    echo "FAILED: $target exited with $result; input: ${found:-none written}; log: $log"
    grep -E '^(==[0-9]+==[[:space:]]?ERROR|SUMMARY|ALARM)' "$log" | head -n 5 || true
  fi
done
exit $status

#!/bin/sh
# Speed and memory of a whole-disc rip, side by side on one generated CUE/BIN image:
#   copy    cp of the BIN to a file, and dd of it with 1 MiB blocks (a plain read/write copy)
#   pelorin a rip to one WAV per track on the virtual drive at unlimited speed
#   paranoia cd-paranoia -Z ripping the same CUE sheet to WAV files (-B, one per track)
# then the audio bytes the drive is asked for with an overlap of 2 frames compared on every
# block, the CPU time of one block's overlap search, and the time the rip takes on the clock of
# a virtual 48x CAV drive and of an 8x CLV one (their timing models, docs/virtual-drive.md).
#
#   bench/run_benchmarks.sh            (MINUTES=60 TRACKS=15 ROUNDS=3 WORK=/tmp/... to change)
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}
MINUTES=${MINUTES:-60}
TRACKS=${TRACKS:-15}
ROUNDS=${ROUNDS:-3}
WORK=${WORK:-$(mktemp -d /tmp/pelorin-bench.XXXXXX)}

cmake -S "$ROOT/bench" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target pelorin_rip_bench pelorin_overlap_bench >/dev/null

mkdir -p "$WORK"
echo "image: $MINUTES minutes in $TRACKS tracks under $WORK"
python3 "$ROOT/bench/make_disc_image.py" "$WORK/disc" "$MINUTES" "$TRACKS"
cat "$WORK/disc.bin" >/dev/null  # every contestant reads from the page cache

# measure NAME COMMAND...: wall seconds and peak resident kB of one run, appended to results.
measure() {
  name=$1
  shift
  rm -rf "$WORK/out" "$WORK/copy.bin"
  mkdir -p "$WORK/out"
  sync
  /usr/bin/time -f "$name %e %M" -a -o "$WORK/results" "$@" >/dev/null 2>"$WORK/$name.log" ||
    { echo "$name failed:"; cat "$WORK/$name.log"; exit 1; }
}

: >"$WORK/results"
round=1
while [ "$round" -le "$ROUNDS" ]; do
  measure cp cp "$WORK/disc.bin" "$WORK/copy.bin"
  measure dd dd if="$WORK/disc.bin" of="$WORK/copy.bin" bs=1M
  measure pelorin "$BUILD/pelorin_rip_bench" "$WORK/disc.cue" "$WORK/out"
  measure paranoia sh -c "cd '$WORK/out' && exec cd-paranoia -d '$WORK/disc.cue' -Z -B -q 1-"
  round=$((round + 1))
done

echo
echo "median of $ROUNDS rounds:     seconds   peak kB"
for name in cp dd pelorin paranoia; do
  grep "^$name " "$WORK/results" | sort -k2 -n | awk -v n="$ROUNDS" -v name="$name" \
    'NR == int((n + 1) / 2) { printf "  %-24s %8.2f %9d\n", name, $2, $3 }'
done

echo
echo "overlap 2, compared on every block (27/25 = 1.08000):"
"$BUILD/pelorin_rip_bench" "$WORK/disc.cue" "$WORK/out" 2 2 | sed 's/^/  /'

echo
echo "overlap search, no candidate matching, one 27-frame block (median of 5):"
"$BUILD/pelorin_overlap_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '^(Random|Silence|Constant)/[0-9]+_median' | sed 's/_median//; s/^/  /'

# drive_time NAME PROFILE: the rip on a virtual drive of that profile, in the drive's own seconds.
drive_time() {
  printf '{"disc": {"cue": "disc.cue"}, "profile": %s}\n' "$2" >"$WORK/$1.json"
  rm -rf "$WORK/out"
  mkdir -p "$WORK/out"
  "$BUILD/pelorin_rip_bench" "$WORK/$1.json" "$WORK/out" | sed -n "s/^drive_seconds=/  $1 /p"
}

echo
echo "drive seconds of the rip, no overlap:"
drive_time cav48 '{"max_read_speed_kbps": 8467, "simulated_read_speed": 48, "spindle": "cav", "spin_up_ms": 2000,
  "seek_settle_ms": 1, "full_stroke_seek_ms": 150, "command_overhead_us": 300}'
drive_time clv8 '{"max_read_speed_kbps": 1411, "simulated_read_speed": 8, "spindle": "clv", "spin_up_ms": 1000,
  "seek_settle_ms": 10, "full_stroke_seek_ms": 250, "command_overhead_us": 500}'

rm -rf "$WORK/out" "$WORK/copy.bin"
echo
echo "image and raw results kept in $WORK"

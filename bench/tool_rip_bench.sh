#!/bin/sh
# The CPU the tool spends on a whole rip, with everything it proves of it, against a plain copy
# of the same bytes. Both run on tmpfs, so that the disk is out of the measure:
#   copy     cp of the generated BIN to another file
#   pelorin  `pelorin rip --image disc.cue`: one WAV per track, their CRC32 and AccurateRip v1
#            and v2 checksums, and the cue sheet
# Each figure is the median, over the rounds, of user + system time in milliseconds per minute
# of audio.
#
#   bench/tool_rip_bench.sh      (MINUTES=60 TRACKS=15 ROUNDS=5 WORK=/dev/shm/... PELORIN=binary)
#
# PELORIN names the binary to time; without it the tool is built in release form under BUILD.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}
MINUTES=${MINUTES:-60}
TRACKS=${TRACKS:-15}
ROUNDS=${ROUNDS:-5}
WORK=${WORK:-$(mktemp -d /dev/shm/pelorin-tool-bench.XXXXXX)}

if [ -z "${PELORIN:-}" ]; then
  cmake -S "$ROOT/bench" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target pelorin >/dev/null
  PELORIN=$BUILD/pelorin/src/cli/pelorin
fi

mkdir -p "$WORK"
trap 'rm -rf "$WORK"' EXIT
echo "image: $MINUTES minutes in $TRACKS tracks under $WORK; tool $PELORIN"
python3 "$ROOT/bench/make_disc_image.py" "$WORK/disc" "$MINUTES" "$TRACKS"

# measure NAME COMMAND...: user and system seconds of one run, appended to the results.
measure() {
  name=$1
  shift
  rm -rf "$WORK/out" "$WORK/copy.bin"
  /usr/bin/time -f "$name %U %S" -a -o "$WORK/results" "$@" >"$WORK/$name.out" 2>"$WORK/$name.log" ||
    { echo "$name failed:"; cat "$WORK/$name.log"; exit 1; }
}

: >"$WORK/results"
round=1
while [ "$round" -le "$ROUNDS" ]; do
  measure copy cp "$WORK/disc.bin" "$WORK/copy.bin"
  measure pelorin "$PELORIN" rip --image "$WORK/disc.cue" --out "$WORK/out" --json
  round=$((round + 1))
done
grep -q '"complete":true,"cue_sheet"' "$WORK/pelorin.out" || { echo "the rip was not complete"; exit 1; }

echo
echo "median of $ROUNDS rounds, CPU ms per minute of audio:"
for name in copy pelorin; do
  grep "^$name " "$WORK/results" | awk -v m="$MINUTES" '{ printf "%.1f\n", ($2 + $3) * 1000 / m }' | sort -n |
    awk -v n="$ROUNDS" -v name="$name" 'NR == int((n + 1) / 2) { printf "  %-8s %8.1f\n", name, $1 }'
done

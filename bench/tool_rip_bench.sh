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
WORK=${WORK:-$(mktemp -d /dev/shm/pelorin-tool-bench.XXXXXX)}
. "$ROOT/bench/lib.sh"

build_tool
trap 'rm -rf "$WORK"' EXIT
echo "image: $MINUTES minutes in $TRACKS tracks under $WORK; tool $PELORIN"
make_image

round=1
while [ "$round" -le "$ROUNDS" ]; do
  measure copy "$WORK/out" cp "$WORK/disc.bin" copy.bin
  measure pelorin "$WORK/out" "$PELORIN" rip --image "$WORK/disc.cue" --out "$WORK/out" --json
  round=$((round + 1))
done
grep -q '"complete":true,"cue_sheet"' "$WORK/pelorin.out" || { echo "the rip was not complete"; exit 1; }

echo
echo "median of $ROUNDS rounds, CPU ms per minute of audio:"
for name in copy pelorin; do
  printf '  %-8s %8.1f\n' "$name" "$(cpu_ms_per_minute "$name")"
done

#!/bin/sh
# The drive time of `toc` and `toc --scan` on a 79-minute disc of 99 tracks, beside one Q read a
# track, and whether the scan found the sheet's pregaps, indexes and codes
# (bench/toc_scan_bench.py says how).
#   bench/toc_scan_bench.sh   (PELORIN=binary WORK=/dev/shm/...)
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${WORK:-$(mktemp -d /dev/shm/pelorin-tocscan.XXXXXX)}
. "$ROOT/bench/lib.sh"

build_tool
trap 'rm -rf "$WORK"' EXIT
python3 "$ROOT/bench/toc_scan_bench.py" "$WORK" "$PELORIN"

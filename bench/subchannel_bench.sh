#!/bin/sh
# The drive time of a secure rip the database confirms on a 13-minute disc with pregaps, an
# INDEX 02, ISRCs and a catalogue number, and whether what the rip found in the sub-channel is
# the sheet's (bench/subchannel_bench.py says how).
#   bench/subchannel_bench.sh [PELORIN ...]   (WORK=/dev/shm/...)
# Each binary named is measured in turn, so that two builds compare on the same disc; without
# one the tool is built in release form under BUILD.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${WORK:-$(mktemp -d /dev/shm/pelorin-subchannel.XXXXXX)}
. "$ROOT/bench/lib.sh"

if [ $# -eq 0 ]; then
  build_tool
  set -- "$PELORIN"
fi
trap 'rm -rf "$WORK"' EXIT
python3 "$ROOT/bench/subchannel_bench.py" "$WORK" "$@"

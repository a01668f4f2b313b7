#!/bin/sh
# The drive time of the tool's secure rip against cd-paranoia's, on discs and fault plans of our
# own, through `pelorin vdrive` (bench/drive_time_table.py says what each row is).
#   bench/drive_time_table.sh   (PELORIN=binary WORK=/dev/shm/...)
# PELORIN names the binary to run; without it the tool is built in release form under BUILD,
# and the preload library with it.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${WORK:-$(mktemp -d /dev/shm/pelorin-drivetime.XXXXXX)}
. "$ROOT/bench/lib.sh"

paranoia_table drive_time_table.py

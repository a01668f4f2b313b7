#!/bin/sh
# Pelorin's rip and cd-paranoia's (paranoia checks on, and -Z) on the same virtual drives,
# through `pelorin vdrive`: frames that differ from the disc, what each reported, the drive's
# time and the wall time (bench/vdrive_compare.py says how).
#   bench/vdrive_compare.sh   (PELORIN=binary WORK=/dev/shm/...)
# PELORIN names the binary to run; without it the tool is built in release form under BUILD,
# and the preload library with it.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${WORK:-$(mktemp -d /dev/shm/pelorin-vdrive.XXXXXX)}
. "$ROOT/bench/lib.sh"

paranoia_table vdrive_compare.py

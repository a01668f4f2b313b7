#!/bin/sh
# What flushing a rip's files to the disk costs: the wall time of a whole rip as the tool makes
# it (every file and the folder flushed before the file is called complete), against the same
# rip with every flush answered at once by a preloaded stand-in, so that nothing else differs.
# Both on tmpfs, where a flush has nothing to do, and in a folder on a disk:
#   synced     `pelorin rip --image disc.cue`, as shipped
#   unsynced   the same, with fsync and fdatasync made to return at once
# Each figure is the median wall time, over the rounds, in milliseconds per minute of audio.
#
#   bench/durability_bench.sh   (MINUTES=20 TRACKS=5 ROUNDS=5 DISK=/var/tmp WORK=/dev/shm/... PELORIN=binary)
#
# PELORIN names the binary to time; without it the tool is built in release form under BUILD.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${WORK:-$(mktemp -d /dev/shm/pelorin-durability-bench.XXXXXX)}
MINUTES=${MINUTES:-20}
TRACKS=${TRACKS:-5}
DISK_WORK=$(mktemp -d "${DISK:-/var/tmp}/pelorin-durability-bench.XXXXXX")
. "$ROOT/bench/lib.sh"

build_tool
trap 'rm -rf "$WORK" "$DISK_WORK"' EXIT
echo "image: $MINUTES minutes in $TRACKS tracks under $WORK; disk folder $DISK_WORK; tool $PELORIN"
make_image

cat >"$WORK/nosync.c" <<'C'
int fsync(int fd) { (void)fd; return 0; }
int fdatasync(int fd) { (void)fd; return 0; }
C
cc -shared -fPIC -O2 -o "$WORK/nosync.so" "$WORK/nosync.c"

round=1
while [ "$round" -le "$ROUNDS" ]; do
  for place in tmpfs disk; do
    out=$WORK/out
    [ "$place" = disk ] && out=$DISK_WORK/out
    measure "$place-synced" "$out" "$PELORIN" rip --image "$WORK/disc.cue" --out "$out" --json
    measure "$place-unsynced" "$out" env LD_PRELOAD="$WORK/nosync.so" "$PELORIN" rip --image "$WORK/disc.cue" \
      --out "$out" --json
  done
  round=$((round + 1))
done
for name in tmpfs-synced tmpfs-unsynced disk-synced disk-unsynced; do
  grep -q '"complete":true,"cue_sheet"' "$WORK/$name.out" || { echo "the rip $name was not complete"; exit 1; }
done

echo
echo "median of $ROUNDS rounds, wall ms per minute of audio:"
for name in tmpfs-synced tmpfs-unsynced disk-synced disk-unsynced; do
  printf '  %-16s %8.1f\n' "$name" "$(median "$name" "\$2 * 1000 / $MINUTES")"
done

#!/bin/sh
# The peak resident memory and wall time of `pelorin offset find` on a disc the database knows:
# MINUTES of audio in TRACKS tracks (three tracks of ten minutes by default, the search's three),
# the database's answer served from tmpfs by Python's http.server on the loopback, made from
# the checksums of a rip of the same image.
#
#   bench/offset_find_bench.sh   (MINUTES=30 TRACKS=3 ROUNDS=5 WORK=/dev/shm/... PELORIN=binary)
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
MINUTES=${MINUTES:-30}
TRACKS=${TRACKS:-3}
WORK=${WORK:-$(mktemp -d /dev/shm/pelorin-offset-bench.XXXXXX)}
. "$ROOT/bench/lib.sh"

build_tool
server=
trap 'rm -rf "$WORK"; [ -z "$server" ] || kill "$server"' EXIT
echo "image: $MINUTES minutes in $TRACKS tracks under $WORK; tool $PELORIN"
make_image

# The database's answer: the checksums of the image's tracks as a rip takes them.
"$PELORIN" rip --image "$WORK/disc.cue" --out "$WORK/rip" --single-pass --offline --json >"$WORK/rip.json"
python3 "$ROOT/bench/accuraterip_answer.py" "$WORK/rip.json" "$WORK/answer"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$WORK/answer" "$port" >/dev/null 2>&1 &
server=$!
export PELORIN_ACCURATERIP_URL="http://127.0.0.1:$port/accuraterip"
tries=0
until python3 -c "import urllib.request; urllib.request.urlopen('$PELORIN_ACCURATERIP_URL/')" 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -lt 50 ] || { echo "the answer's server did not start"; exit 1; }
  sleep 0.1
done

round=1
while [ "$round" -le "$ROUNDS" ]; do
  measure offset "$WORK/find" "$PELORIN" offset find --image "$WORK/disc.cue" --json
  grep -q '"offset":0,"confidence"' "$WORK/offset.out" || { echo "offset find did not name the offset:"; cat "$WORK/offset.out"; exit 1; }
  round=$((round + 1))
done

echo
echo "median of $ROUNDS rounds    wall s   peak RSS MB"
printf '  %-20s %8.3f %13.1f\n' "offset find" "$(median offset '$2')" "$(median offset '$5 / 1024')"

#!/bin/sh
# The tool's whole rip against cd-paranoia's, side by side on one generated CUE/BIN image, with
# the image and every output on tmpfs so that no disk is in the measure:
#   pelorin   `pelorin rip --image disc.cue --out DIR`: one WAV per track, their CRC32 and
#             AccurateRip v1 and v2 checksums, and the cue sheet, on a virtual drive at full speed
#             (the tool's defaults: every block compared over a one-frame overlap)
#   paranoia  `cd-paranoia -d disc.cue -Z -c -B 1-`: the same image read as a disc, no paranoia
#             checks, one WAV per track (-B), which is the tool's own way of splitting a disc.
#             -c tells it the drive gives little-endian samples, as the image holds them:
#             otherwise it guesses the byte order from the audio, and on random audio a guess
#             swaps every sample in about half the runs.
# The two run in turn, ROUNDS times each. After every run each WAV file is checked against the
# image's bytes for its track, so a figure is only printed for a complete, exact rip.
#
#   bench/paranoia_compare.sh   (MINUTES=60 TRACKS=15 ROUNDS=5 WORK=/dev/shm/... PELORIN=binary
#                                PELORIN_ARGS='--single-pass --offline' FORMAT=flac FLACS=4
#                                CORES=2-5)
#
# FORMAT=flac rips FLAC files with the tool, and has cd-paranoia's WAV files encoded by Debian's
# flac once it is done (flac's defaults), FLACS files at once (1 unless given), as a user of the
# two would; every FLAC file is decoded by flac and checked after the run. CORES pins both
# commands to those processors (taskset -c), so that neither has more cores than the other.
# PELORIN names the binary to time; without it the tool is built in release form under BUILD.
# PELORIN_ARGS adds options to the tool's rip: '--single-pass --offline' reads the disc once and
# asks no database, as cd-paranoia does, where the tool's defaults may read a track twice.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${WORK:-$(mktemp -d /dev/shm/pelorin-paranoia.XXXXXX)}
. "$ROOT/bench/lib.sh"

FORMAT=${FORMAT:-wav}
FLACS=${FLACS:-1}
needs cd-paranoia cd-paranoia
[ "$FORMAT" = wav ] || needs flac flac
pin=
[ -z "${CORES:-}" ] || pin="taskset -c $CORES"
build_tool
trap 'rm -rf "$WORK"' EXIT
echo "image: $MINUTES minutes in $TRACKS tracks under $WORK; tool $PELORIN ${PELORIN_ARGS:-}; $FORMAT${CORES:+ on cores $CORES}"
make_image

# check NAME PATTERN: every track of the last run of NAME is in $WORK/NAME, exactly; FLAC files
# (PATTERN ending in .wav all the same) are decoded by flac first, beside the run's folder.
check() {
  folder=$WORK/$1
  if [ "$FORMAT" = flac ]; then
    folder=$WORK/$1.decoded
    rm -rf "$folder"
    mkdir -p "$folder"
    for file in "$WORK/$1"/*.flac; do
      flac -s -d -o "$folder/$(basename "$file" .flac).wav" "$file" || { echo "$file does not decode"; exit 1; }
    done
  fi
  python3 "$ROOT/bench/check_rip.py" "$WORK/disc" "$folder" "$2" || { echo "$1 left a wrong rip"; exit 1; }
}

round=1
while [ "$round" -le "$ROUNDS" ]; do
  # shellcheck disable=SC2086 # the options are words of their own
  # shellcheck disable=SC2086 # the pin's words are words of their own
  measure pelorin "$WORK/pelorin" $pin "$PELORIN" rip --image "$WORK/disc.cue" --out "$WORK/pelorin" --json \
    --format "$FORMAT" ${PELORIN_ARGS:-}
  grep -q '"complete":true,"cue_sheet"' "$WORK/pelorin.out" || { echo "the tool's rip was not complete"; exit 1; }
  check pelorin track%02d.wav
  if [ "$FORMAT" = flac ]; then
    # shellcheck disable=SC2086
    measure paranoia "$WORK/paranoia" $pin sh -c "cd-paranoia -d '$WORK/disc.cue' -Z -c -B 1- &&
      ls *.wav | xargs -P $FLACS -n 1 flac -s"
    check paranoia track%02d.cdda.wav
  else
    # shellcheck disable=SC2086
    measure paranoia "$WORK/paranoia" $pin cd-paranoia -d "$WORK/disc.cue" -Z -c -B 1-
    check paranoia track%02d.cdda.wav
  fi
  round=$((round + 1))
done

# The rounds pair up in turn, so each ratio compares two runs made close together.
ratio=$(awk '$1 == "pelorin" { p[++np] = $2 } $1 == "paranoia" { q[++nq] = $2 }
  END { for (i = 1; i <= np; i++) printf "%.6f\n", q[i] / p[i] }' "$WORK/results" | middle)

echo
echo "median of $ROUNDS rounds    wall s   CPU ms per CD-minute   peak RSS MB"
for name in pelorin paranoia; do
  printf '  %-20s %8.3f %22.1f %13.1f\n' "$name" "$(median "$name" '$2')" "$(cpu_ms_per_minute "$name")" \
    "$(median "$name" '$5 / 1024')"
done
printf '  cd-paranoia wall / pelorin wall: %.2f (median of the rounds'"'"' ratios)\n' "$ratio"

# Shared by the whole-process benchmarks; sourced once ROOT (the checkout) and WORK (a folder on
# tmpfs) are set. Every result row is "NAME wall user system peak-kB", in $WORK/results.

BUILD=${BUILD:-$ROOT/build/bench}
# The tool remembers a read offset per drive model under XDG_CONFIG_HOME; one remembered by
# whoever ran it last would move every track of the virtual drive and fail the checks.
export XDG_CONFIG_HOME="$WORK/config"
MINUTES=${MINUTES:-60}
TRACKS=${TRACKS:-15}
ROUNDS=${ROUNDS:-5}

# needs PROGRAM PACKAGE: stops the benchmark, saying which Debian package to install, when
# PROGRAM is not on the PATH.
needs() {
  command -v "$1" >/dev/null || { echo "$1 is not installed (Debian package $2)"; exit 1; }
}

# build_tool: PELORIN names the binary to time; without it the tool is built in release form
# under BUILD.
build_tool() {
  if [ -z "${PELORIN:-}" ]; then
    cmake -S "$ROOT/bench" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD" --target pelorin >/dev/null
    PELORIN=$BUILD/pelorin/src/cli/pelorin
  fi
  # measure runs each command inside its output folder.
  case $PELORIN in /*) ;; *) PELORIN=$(pwd)/$PELORIN ;; esac
}

# paranoia_table SCRIPT: the tool and cd-paranoia on the virtual drives of bench/SCRIPT, a Python
# table of our own discs and fault plans, built as build_tool says, in a WORK removed at the end.
paranoia_table() {
  needs cd-paranoia cd-paranoia
  build_tool
  trap 'rm -rf "$WORK"' EXIT
  python3 "$ROOT/bench/$1" "$PELORIN" "$WORK"
}

# make_image: MINUTES of random audio in TRACKS equal tracks, as $WORK/disc.bin and disc.cue.
make_image() {
  mkdir -p "$WORK"
  : >"$WORK/results"
  python3 "$ROOT/bench/make_disc_image.py" "$WORK/disc" "$MINUTES" "$TRACKS"
}

# measure NAME DIR COMMAND...: one run of COMMAND inside a new, empty DIR, appended to the
# results; what it prints is kept in $WORK/NAME.out and NAME.log.
measure() {
  name=$1
  dir=$2
  shift 2
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && exec /usr/bin/time -f "$name %e %U %S %M" -a -o "$WORK/results" "$@") \
    >"$WORK/$name.out" 2>"$WORK/$name.log" || { echo "$name failed:"; cat "$WORK/$name.log"; exit 1; }
}

# middle: the median of the numbers on standard input, one a line.
middle() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# median NAME EXPR: the median, over NAME's rows, of the awk expression EXPR of $2 (wall
# seconds), $3 (user seconds), $4 (system seconds) and $5 (peak kB).
median() {
  grep "^$1 " "$WORK/results" | awk "{ printf \"%.6f\\n\", $2 }" | middle
}

# cpu_ms_per_minute NAME: the median user + system time of NAME in ms per minute of audio.
cpu_ms_per_minute() {
  median "$1" "(\$3 + \$4) * 1000 / $MINUTES"
}

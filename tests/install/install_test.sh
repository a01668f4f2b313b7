#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pelorin as a user gets it: installed into a fresh prefix and, made into a Debian package,
# unpacked into a fresh folder; each then used as a user would (the tool, `pelorin vdrive` with
# its installed preload library, the man pages, the bash completion, the public headers and only
# they), the library built against by the example host both through pkg-config and through
# find_package(Pelorin), and the package checked by lintian.
#   tests/install/install_test.sh [BUILD]     (default: build/release, configured and built)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/release}")
example=$PWD/docs/examples/host_example.cpp

work=$(mktemp -d /tmp/pelorin-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
# A sheet of two tracks, numbered as cut from a longer disc, over a second of silence.
sheet=$work/disc.cue
head -c $((75 * 2352)) /dev/zero >"$work/disc.bin"
printf '%s\n' 'FILE "disc.bin" BINARY' '  TRACK 04 AUDIO' '    INDEX 01 00:00:00' '  TRACK 05 AUDIO' '    INDEX 01 00:00:40' >"$sheet"
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# expect WHAT EXPECTED ACTUAL
expect() {
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

# check_tool ROOT: the tool under ROOT/bin and its preload library under ROOT/lib/pelorin.
check_tool() {
  local root=$1 tool=$1/bin/pelorin
  expect "$root: --version" "pelorin 1.4" "$("$tool" --version)"
  "$tool" toc --image "$sheet" --json >"$work/toc.json" || fail "$root: toc --image $sheet"
  grep -q '"first_track":4,"last_track":5' "$work/toc.json" || fail "$root: toc --image: $(cat "$work/toc.json")"
  # The preload library the tool hands the program is the one installed beside it.
  local preload
  preload=$("$tool" vdrive --virtual -- /usr/bin/env | sed -n 's/^LD_PRELOAD=//p')
  expect "$root: vdrive's preload library" "$root/lib/pelorin/libpelorin_vdrive.so" "$preload"
  # And the node it emulates answers: the tool's own real-drive path on the virtual disc.
  PELORIN_DRIVES=D=/dev/sr0 "$tool" vdrive --image "$sheet" -- "$tool" toc --drive D >"$work/vdrive.txt" 2>&1 ||
    fail "$root: toc through pelorin vdrive: $(cat "$work/vdrive.txt")"
  grep -q '^   05 ' "$work/vdrive.txt" || fail "$root: toc through pelorin vdrive lists no track 05: $(cat "$work/vdrive.txt")"
}

# check_man_pages ROOT: both pages render, and groff finds nothing to warn about.
check_man_pages() {
  local page
  for page in "$1/share/man/man1/pelorin.1.gz" "$1/share/man/man5/pelorin-vdrive-description.5.gz"; do
    [ -f "$page" ] || { fail "$page is missing"; continue; }
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" >"$work/man.txt" 2>"$work/man.err" || fail "man -l $page"
    if [ ! -s "$work/man.txt" ] || [ -s "$work/man.err" ]; then fail "man -l $page: $(cat "$work/man.err")"; fi
    zcat "$page" | groff -ww -z -man 2>"$work/groff.err" || fail "groff $page"
    [ ! -s "$work/groff.err" ] || fail "groff -ww $page: $(cat "$work/groff.err")"
  done
  # The commands and options come from the tool's help, so a page without them is a broken build.
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$1/share/man/man1/pelorin.1.gz" 2>/dev/null | grep -q -- '--jitter-mode MODE' ||
    fail "pelorin(1) lacks the options of rip"
}

# check_completion ROOT: the bash completion in a shell that is not interactive, and the zsh one
# at least parsed.
check_completion() {
  local script=$1/share/bash-completion/completions/pelorin
  # line words... | expected
  local cases=(
    "pelorin ri|rip"
    "pelorin rip --fo|--format"
    "pelorin rip --format f|flac"
    "pelorin -d |D V"
    "pelorin offset |find"
    "pelorin offset find --max|--max-offset"
    "pelorin help verify|verify verify-log"
    "pelorin dri|drives drive"
    "pelorin rip -o out -t 2- --jit|--jitter-mode"
  )
  local entry line expected got
  for entry in "${cases[@]}"; do
    line=${entry%%|*} expected=${entry#*|}
    # The line's words, and an empty one being completed when it ends with a blank.
    got=$(PATH="$1/bin:$PATH" PELORIN_DRIVES=D=/dev/sr0,V=virtual:sample bash -c '
      source "$1"
      read -r -a COMP_WORDS <<<"$2"
      [[ $2 == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _pelorin; echo "${COMPREPLY[*]}"' _ "$script" "$line")
    expect "completing '$line'" "$expected" "$got"
  done
  zsh -n "$1/share/zsh/vendor-completions/_pelorin" || fail "the zsh completion does not parse"
}

# check_headers ROOT: the installed headers are the public ones and no others, each compiling
# alone with nothing but the installed include folder.
check_headers() {
  local root=$1 header
  local public=(audio_encoder.h constants.h control.h events.h host.h virtual_drives.h)
  expect "$root/include: the installed headers" "$(printf 'pelorin/%s\n' "${public[@]}")" \
    "$(cd "$root/include" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)"
  for header in "${public[@]}"; do
    echo "#include <pelorin/$header>" | g++ -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I"$root/include" -x c++ - ||
      fail "pelorin/$header does not compile alone from $root/include"
  done
  if grep -rL 'SPDX-License-Identifier: MIT' "$root/include" | sed 's/^/no licence identifier: /' | grep .; then
    fail "headers without SPDX"
  fi
}

# check_library ROOT: the library exports what the public headers declare and nothing of the
# layers behind them; the example host builds against ROOT both ways and rips the sample disc's
# first track.
check_library() {
  local root=$1 beyond
  beyond=$(nm -DC --defined-only "$root/lib/libpelorin.so.1" | sed 's/^[0-9a-f]* [A-Za-z] //' |
    grep -v -e '^pelorin::PelorinHost::' -e '^pelorin::emulator::InstallVirtualDrives()$' \
      -e '^typeinfo \(name \)\?for pelorin::\(PelorinControl\|PelorinEvents\|IAudioEncoderX\)$' || true)
  expect "$root: what libpelorin.so exports beyond the public headers" "" "$beyond"
  local cflags
  cflags=$(PKG_CONFIG_PATH="$root/lib/pkgconfig" pkg-config --cflags --libs pelorin) || fail "pkg-config pelorin"
  # shellcheck disable=SC2086 # the flags are words
  g++ -std=c++20 -o "$work/host_pkgconfig" "$example" $cflags -Wl,-rpath,"$root/lib" || fail "host example (pkg-config)"

  mkdir -p "$work/host"
  cat >"$work/host/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.22)
project(host CXX)
find_package(Pelorin 1.4 REQUIRED)
add_executable(host_example $example)
target_link_libraries(host_example PRIVATE Pelorin::pelorin)
CMAKE
  if ! cmake -S "$work/host" -B "$work/host/build" -G Ninja -DCMAKE_PREFIX_PATH="$root" -DCMAKE_BUILD_TYPE=Release >/dev/null ||
     ! cmake --build "$work/host/build" >/dev/null; then
    fail "host example (find_package)"
  fi

  local program out
  for program in "$work/host_pkgconfig" "$work/host/build/host_example"; do
    out=$work/out.$(basename "$program")
    mkdir -p "$out"
    PELORIN_DRIVES=V=virtual:sample "$program" "$out" >"$out.txt" 2>&1 || fail "$program: $(cat "$out.txt")"
    expect "$program: the library it runs with" "$root/lib/libpelorin.so.1" \
      "$(ldd "$program" | sed -n 's/^\tlibpelorin.so.1 => \(.*\) (.*/\1/p')"
    # The sample disc's first track: 3150 frames of 2352 bytes after the 44-byte header.
    expect "$program: track01.wav" $((3150 * 2352 + 44)) "$(stat -c %s "$out/track01.wav" 2>/dev/null)"
  done
}

start=$SECONDS
echo "== install into a fresh prefix =="
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
check_tool "$prefix"
check_man_pages "$prefix"
check_completion "$prefix"
check_headers "$prefix"
check_library "$prefix"

echo "== the Debian package, unpacked into a fresh folder =="
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.txt" 2>&1) || { cat "$work/cpack.txt"; exit 1; }
deb=$(ls "$work"/package/pelorin_*.deb)
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "the package's dependencies were not computed: $(dpkg-deb -f "$deb" Depends)"
dpkg -x "$deb" "$work/unpacked"
check_tool "$work/unpacked/usr"
check_man_pages "$work/unpacked/usr"
check_completion "$work/unpacked/usr"
check_headers "$work/unpacked/usr"
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
grep '^E:' "$work/lintian.txt" && fail "lintian found errors in $deb"
grep '^W:' "$work/lintian.txt" | sed 's/^/lintian: /' || true

echo "install and package: $((SECONDS - start)) s, $failures failures"
[ $failures -eq 0 ]

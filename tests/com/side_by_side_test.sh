#!/usr/bin/env bash
# The 32-bit and the 64-bit module registered side by side in one 64-bit prefix, as on a 64-bit
# Windows that has both kinds of host:
#  - each regsvr32 files its module's class in its own registry view and its own kind (win32,
#    win64) of the one type library, and the ProgID names the class for both;
#  - the 32-bit and the 64-bit script host each create the control by that ProgID and read the
#    virtual drive's table of contents (later_systems.vbs without a file to extract);
#  - unregistering one module leaves the other registered and usable; the second takes the
#    ProgID and the type library with it.
#   side_by_side_test.sh DLL32 DLL64 SCRIPT   (WINE64 as in regsvr32_test.sh)
set -uo pipefail
dll32=$(winepath -w "$1" 2>/dev/null)
dll64=$(winepath -w "$2" 2>/dev/null)
script=$(winepath -w "$3" 2>/dev/null)
wine64=${WINE64:-/usr/lib/wine/wine64}
clsid='{CCB570BC-F252-47B4-B247-7491C95844F9}'
libid='{EF5A1C0B-8B8F-4FFD-884C-C9FDF69F307B}'
progid='PELORIN.PelorinCtrl.1'
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# runner BITS: the loader that starts Wine's programs of that bitness.
runner() { if [ "$1" = 64 ]; then echo "$wine64"; else echo wine; fi; }

# The default value of a key as the registry view of BITS shows it, or nothing when it is missing.
value_in() {
  local bits=$1 key=$2
  "$(runner "$bits")" reg query "$key" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *[^ ].*    REG_SZ    //p' | head -n 1
}

expect_in() {
  local actual
  actual=$(value_in "$1" "$2")
  [ "$actual" = "$3" ] || fail "($1-bit view) $2 is '$actual', expected '$3'"
}

# script_reads_toc BITS: the host of that bitness creates the control and reads the disc.
script_reads_toc() {
  local output
  output=$("$(runner "$1")" cscript //nologo "$script" 2>&1 | tr -d '\r')
  grep -q '^all checks ran, 0 failed$' <<<"$output" || fail "the $1-bit script host: $output"
}

folder=$(mktemp -d /tmp/pelorin-sbs.XXXXXX)
trap 'rm -rf "$folder"' EXIT
head -c $((600 * 2352)) /dev/zero >"$folder/disc.bin"
printf 'FILE "disc.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:05:00\r\n' >"$folder/disc.cue"
export PELORIN_DRIVES="V=virtual:$(winepath -w "$folder/disc.cue" 2>/dev/null)"

wine regsvr32 /s "$dll32" || fail "the 32-bit regsvr32 exited with $?"
"$wine64" regsvr32 /s "$dll64" || fail "the 64-bit regsvr32 exited with $?"
for row in "32|$dll32" "64|$dll64"; do
  bits=${row%%|*} dll=${row#*|}
  expect_in "$bits" "HKCR\\CLSID\\$clsid\\InprocServer32" "$dll"
  expect_in "$bits" "HKCR\\TypeLib\\$libid\\1.4\\409\\win$bits" "$dll"
  expect_in "$bits" "HKCR\\$progid\\CLSID" "$clsid"
done
script_reads_toc 32
script_reads_toc 64

# The 32-bit module goes first: the 64-bit one keeps its class, ProgID and library.
wine regsvr32 /u /s "$dll32" || fail "the 32-bit regsvr32 /u exited with $?"
expect_in 32 "HKCR\\CLSID\\$clsid\\InprocServer32" ""
expect_in 32 "HKCR\\TypeLib\\$libid\\1.4\\409\\win32" ""
expect_in 64 "HKCR\\CLSID\\$clsid\\InprocServer32" "$dll64"
expect_in 64 "HKCR\\TypeLib\\$libid\\1.4\\409\\win64" "$dll64"
expect_in 64 "HKCR\\$progid\\CLSID" "$clsid"
script_reads_toc 64

# The last one takes everything.
"$wine64" regsvr32 /u /s "$dll64" || fail "the 64-bit regsvr32 /u exited with $?"
for bits in 32 64; do
  for key in "HKCR\\CLSID\\$clsid" "HKCR\\$progid" "HKCR\\TypeLib\\$libid"; do
    "$(runner "$bits")" reg query "$key" >/dev/null 2>&1 && fail "($bits-bit view) $key is still there"
  done
done
[ "$failures" -eq 0 ] && echo "side by side: all checks passed"
exit "$failures"

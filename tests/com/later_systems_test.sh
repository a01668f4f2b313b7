#!/usr/bin/env bash
# A script host on the later systems, with the control already registered: under Wine set to
# Windows 7 and to Windows 10, later_systems.vbs finds the virtual drive through the pass-through
# and reads its table of contents.
#   later_systems_test.sh SCRIPT BITS   BITS: 32 or 64, the script host to use (WINE64 as in
#                                       regsvr32_test.sh)
set -uo pipefail
script=$(winepath -w "$1" 2>/dev/null)
run=(wine)
[ "$2" = 64 ] && run=("${WINE64:-/usr/lib/wine/wine64}")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

folder=$(mktemp -d /tmp/pelorin-later.XXXXXX)
trap 'rm -rf "$folder"; wine reg delete "HKCU\\Software\\Wine\\AppDefaults\\cscript.exe" /f >/dev/null 2>&1' EXIT
head -c $((600 * 2352)) /dev/zero >"$folder/disc.bin"
printf 'FILE "disc.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:05:00\r\n' >"$folder/disc.cue"
export PELORIN_DRIVES="V=virtual:$(winepath -w "$folder/disc.cue" 2>/dev/null)"

for version in win7 win10; do
  wine reg add 'HKCU\Software\Wine\AppDefaults\cscript.exe' /v Version /d "$version" /f >/dev/null 2>&1
  output=$("${run[@]}" cscript //nologo "$script" 2>&1 | tr -d '\r')
  echo "$output" | sed "s/^/$version: /"
  grep -q '^all checks ran, 0 failed$' <<<"$output" || fail "$version: the script's checks did not all pass"
done
[ "$failures" -eq 0 ] && echo "later systems, $2-bit script host: all checks passed"
exit "$failures"

#!/usr/bin/env bash
# regsvr32 as a user runs it, and the registry as `reg query` shows it afterwards.
#   regsvr32_test.sh register DLL [BITS]     registers, then checks the class, ProgID and type library
#   regsvr32_test.sh unregister DLL [BITS]   unregisters, checks that they are gone, and that a second
#                                            unregistration fails
# BITS is 32 (the default) or 64: the module's bitness, whose regsvr32 and registry view are used;
# WINE64 names the loader of 64-bit programs (default /usr/lib/wine/wine64).
set -uo pipefail
mode=$1
dll=$(winepath -w "$2" 2>/dev/null)
bits=${3:-32}
# `wine` starts Wine's own programs in their 32-bit form; the 64-bit ones need the 64-bit loader.
run=(wine)
[ "$bits" = 64 ] && run=("${WINE64:-/usr/lib/wine/wine64}")
clsid='{CCB570BC-F252-47B4-B247-7491C95844F9}'
libid='{EF5A1C0B-8B8F-4FFD-884C-C9FDF69F307B}'
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The REG_SZ data of a value ("" for the default value), or nothing when it is missing.
value_of() {
  local key=$1 name=$2
  local which=(/ve)
  [ -n "$name" ] && which=(/v "$name")
  "${run[@]}" reg query "$key" "${which[@]}" 2>/dev/null | tr -d '\r' | sed -n 's/^ *[^ ].*    REG_SZ    //p' | head -n 1
}

expect_value() {
  local actual
  actual=$(value_of "$1" "$2")
  [ "$actual" = "$3" ] || fail "$1 ${2:-(default)} is '$actual', expected '$3'"
}

key_exists() { "${run[@]}" reg query "$1" >/dev/null 2>&1; }

case $mode in
  register)
    "${run[@]}" regsvr32 /s "$dll" || fail "regsvr32 exited with $?"
    while IFS='|' read -r key name expected; do
      expect_value "$key" "$name" "$expected"
    done <<ROWS
HKCR\\CLSID\\$clsid||Pelorin Control
HKCR\\CLSID\\$clsid\\InprocServer32||$dll
HKCR\\CLSID\\$clsid\\InprocServer32|ThreadingModel|Apartment
HKCR\\CLSID\\$clsid\\ProgID||PELORIN.PelorinCtrl.1
HKCR\\CLSID\\$clsid\\ToolboxBitmap32||$dll, 1
HKCR\\CLSID\\$clsid\\MiscStatus\\1||132497
HKCR\\CLSID\\$clsid\\TypeLib||$libid
HKCR\\CLSID\\$clsid\\Version||1.4
HKCR\\PELORIN.PelorinCtrl.1||Pelorin Control
HKCR\\PELORIN.PelorinCtrl.1\\CLSID||$clsid
HKCR\\TypeLib\\$libid\\1.4||Pelorin Control Library
HKCR\\TypeLib\\$libid\\1.4\\409\\win$bits||$dll
ROWS
    for key in "HKCR\\CLSID\\$clsid\\Insertable" "HKCR\\CLSID\\$clsid\\Control" "HKCR\\PELORIN.PelorinCtrl.1\\Insertable"; do
      key_exists "$key" || fail "$key is missing"
    done
    ;;
  unregister)
    "${run[@]}" regsvr32 /u /s "$dll" || fail "regsvr32 /u exited with $?"
    for key in "HKCR\\CLSID\\$clsid" "HKCR\\PELORIN.PelorinCtrl.1" "HKCR\\TypeLib\\$libid"; do
      key_exists "$key" && fail "$key is still there"
    done
    "${run[@]}" regsvr32 /u /s "$dll" && fail "a second unregistration succeeded"
    ;;
  *)
    echo "usage: regsvr32_test.sh register|unregister DLL" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ] && echo "regsvr32 $mode: all checks passed"
exit "$failures"

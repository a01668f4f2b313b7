#!/usr/bin/env bash
# Builds the 32-bit Windows programs and runs their suites under Wine, in a prefix made fresh
# for this run and removed afterwards, so that no run sees what another left behind.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

prefix=$(mktemp -d /tmp/pelorin-wine.XXXXXX)
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

# One server and one set of Wine's system processes for the whole run, started here with their
# output going nowhere: a test program that had to start them would hand them its output pipe,
# and CTest would wait on every listing of a program's test cases until they exit.
wineserver -p >/dev/null 2>&1
wineboot -i >/dev/null 2>&1
# Windows need a graphics driver even where nobody looks at them (the About box, in-place
# activation); Wine's desktop picks it when it starts, so it is set before any test runs.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# The Windows version that Wine reports to each test program is set by the suite itself, in
# tests/windows/CMakeLists.txt.
ctest --preset windows -j "$jobs"

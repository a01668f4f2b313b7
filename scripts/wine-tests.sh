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

wineboot -i >/dev/null 2>&1
wineserver -w
ctest --preset windows -j "$jobs"

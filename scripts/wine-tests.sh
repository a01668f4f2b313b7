#!/usr/bin/env bash
# Builds the Windows programs, 32-bit and 64-bit, and runs their suites under Wine, each in a
# prefix made fresh for this run and removed afterwards, so that no run sees what another left
# behind: the 32-bit suite in a 32-bit prefix, as the systems it was made for have it, the 64-bit
# suite in a 64-bit one, where the two modules are also registered side by side.
#   PELORIN_BUILD_ROOT   where the two build folders go (default: build, as the presets say)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
root=${PELORIN_BUILD_ROOT:-build}
build32=$root/windows
build64=$root/windows64
cmake --preset windows -B "$build32" >/dev/null
cmake --build "$build32" -j "$jobs"
# The 64-bit suite registers the 32-bit module beside its own, so it is told where that is.
cmake --preset windows64 -B "$build64" -DPELORIN_WIN32_DLL="$(realpath "$build32")/tests/bin/pelorin.dll" >/dev/null
cmake --build "$build64" -j "$jobs"

export WINEDEBUG=-all
prefix=
cleanup() {
  if [ -n "$prefix" ]; then
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
  fi
}
trap cleanup EXIT

# run_suite BUILD ARCH
run_suite() {
  local build=$1 arch=$2 status=0
  prefix=$(mktemp -d /tmp/pelorin-wine.XXXXXX)
  export WINEPREFIX="$prefix" WINEARCH="$arch"
  # One server and one set of Wine's system processes for the whole run, started here with their
  # output going nowhere: a test program that had to start them would hand them its output pipe,
  # and CTest would wait on every listing of a program's test cases until they exit.
  wineserver -p >/dev/null 2>&1
  wineboot -i >/dev/null 2>&1
  # Windows need a graphics driver even where nobody looks at them (the About box, in-place
  # activation); Wine's desktop picks it when it starts, so it is set before any test runs.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  if [ "$arch" = win64 ]; then
    # A 64-bit prefix starts its desktop while it boots, before the driver was set: start again.
    wineserver -k 2>/dev/null || true
    wineserver -p >/dev/null 2>&1
    wineboot >/dev/null 2>&1
  fi
  # The Windows version that Wine reports to each test program is set by the suite itself, in
  # tests/windows/CMakeLists.txt.
  ctest --test-dir "$build" -j "$jobs" --output-on-failure --no-tests=error || status=1
  cleanup
  prefix=
  return $status
}

status=0
start=$SECONDS
echo "== 32-bit Windows (wine, win32 prefix) =="
run_suite "$build32" win32 || status=1
echo "32-bit suite: $((SECONDS - start)) s"
start=$SECONDS
echo "== 64-bit Windows (wine, win64 prefix) =="
run_suite "$build64" win64 || status=1
echo "64-bit suite: $((SECONDS - start)) s"
exit $status

#!/usr/bin/env bash
# Builds the Windows programs, 32-bit and 64-bit, and runs their suites under Wine, each in a
# prefix made fresh for this run and removed afterwards, so that no run sees what another left
# behind: the 32-bit suite in a 32-bit prefix, as the systems it was made for have it, the 64-bit
# suite in a 64-bit one, where the two modules are also registered side by side. Between the
# builds and the suites, the archive of the two modules is made and checked.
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

# make_prefix ARCH: a new prefix whose desktop can only ever start with the null graphics driver.
# Windows need a graphics driver even where nobody looks at them (the About box, in-place
# activation), and Wine's desktop picks its driver once, when it starts; the first boot starts
# it. So the setting is in the prefix's registry file before any of Wine runs, whatever the
# user's home or an earlier run holds, and no boot can race it.
make_prefix() {
  prefix=$(mktemp -d /tmp/pelorin-wine.XXXXXX)
  export WINEPREFIX="$prefix" WINEARCH="$1"
  printf '%s\n' 'WINE REGISTRY Version 2' ';; All keys relative to \\User\\S-1-5-21-0-0-0-1000' '' \
    "#arch=$1" '' '[Software\\Wine\\Drivers] 1700000000' '"Graphics"="null"' >"$prefix/user.reg"
  # One server and one set of Wine's system processes for the whole run, started here with their
  # output going nowhere: a test program that had to start them would hand them its output pipe,
  # and CTest would wait on every listing of a program's test cases until they exit.
  wineserver -p >/dev/null 2>&1
  wineboot -i >/dev/null 2>&1
}

# probe_window BUILD LOADER: one window made in the prefix before any test, so that a prefix
# that cannot make one stops the suite with the reason, not with tests failing one by one.
probe_window() {
  local said
  # shellcheck disable=SC2086 # the loader may be a command with its options
  if ! said=$($2 "$1/tests/bin/window_probe.exe" 2>/dev/null); then
    echo "${said:-the Wine prefix could not run its window probe}"
    return 1
  fi
}

# run_suite BUILD ARCH LOADER
run_suite() {
  local build=$1 arch=$2 loader=$3 status=0
  make_prefix "$arch"
  probe_window "$build" "$loader" || status=1
  # The Windows version that Wine reports to each test program is set by the suite itself, in
  # tests/windows/CMakeLists.txt.
  if [ $status -eq 0 ]; then
    ctest --test-dir "$build" -j "$jobs" --output-on-failure --no-tests=error || status=1
  fi
  cleanup
  prefix=
  return $status
}

status=0
echo "== the Windows archive (scripts/windows-archive.sh) =="
tests/windows/archive_test.sh || status=1
start=$SECONDS
echo "== 32-bit Windows (wine, win32 prefix) =="
run_suite "$build32" win32 wine || status=1
echo "32-bit suite: $((SECONDS - start)) s"
start=$SECONDS
echo "== 64-bit Windows (wine, win64 prefix) =="
run_suite "$build64" win64 "setarch -R /usr/lib/wine/wine64" || status=1
echo "64-bit suite: $((SECONDS - start)) s"
exit $status

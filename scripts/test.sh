#!/usr/bin/env bash
# Builds Pelorin and runs every test suite: natively under AddressSanitizer with
# UndefinedBehaviorSanitizer and under ThreadSanitizer, the README's main job, the install and
# the Debian package, a short run of every fuzz target, then the 32-bit and the 64-bit Windows
# builds under Wine with their archive.
# Installs missing packages first (as root).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
status=0
for preset in asan tsan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" || status=1
done
# The README's main job, as a user runs it: the optimised build, whose warnings differ from the
# suites', and a rip of the sample disc, which exits 0 only when every file is complete. The
# databases are pointed at a closed loopback port: no suite depends on the network.
echo "== main job (scripts/rip-sample.sh) =="
sample=$(mktemp -d /tmp/pelorin-sample.XXXXXX)
if PELORIN_ACCURATERIP_URL=http://127.0.0.1:9 PELORIN_MUSICBRAINZ_URL=http://127.0.0.1:9 PELORIN_CTDB_URL=http://127.0.0.1:9 \
   XDG_CONFIG_HOME="$sample/config" bash scripts/rip-sample.sh "$sample/out" >"$sample/rip.txt" 2>&1; then
  tail -n 1 "$sample/rip.txt"
else
  cat "$sample/rip.txt"
  echo "the main job failed"
  status=1
fi
rm -rf "$sample"
# The same optimised build, whole, installed and packaged, each used as a user would.
echo "== install and package (tests/install) =="
if cmake --build --preset release -j "$jobs" >"/tmp/pelorin-release-build.$$" 2>&1; then
  tests/install/install_test.sh build/release || status=1
else
  cat "/tmp/pelorin-release-build.$$"
  echo "the release build failed"
  status=1
fi
rm -f "/tmp/pelorin-release-build.$$"
scripts/fuzz.sh 30 || status=1
echo "== windows (wine) =="
scripts/wine-tests.sh || status=1
exit $status

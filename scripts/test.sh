#!/usr/bin/env bash
# Builds Pelorin and runs every test suite: natively under AddressSanitizer with
# UndefinedBehaviorSanitizer and under ThreadSanitizer, a short run of every fuzz target, then the
# 32-bit and the 64-bit Windows builds under Wine.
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
scripts/fuzz.sh 30 || status=1
echo "== windows (wine) =="
scripts/wine-tests.sh || status=1
exit $status

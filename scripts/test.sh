#!/usr/bin/env bash
# Builds Pelorin and runs every test suite: AddressSanitizer with UndefinedBehaviorSanitizer,
# then ThreadSanitizer. Installs missing packages first (as root).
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
exit $status

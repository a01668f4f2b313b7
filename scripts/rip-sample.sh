#!/usr/bin/env bash
# The main job on a fresh machine: installs what the build needs (as root), builds the pelorin
# tool when it is missing or stale, and rips the built-in sample disc on the virtual drive.
#   bash scripts/rip-sample.sh [OUTPUT_FOLDER]      (default: rips/sample)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --native
cmake --preset release >/dev/null
cmake --build --preset release --target pelorin
exec build/release/src/cli/pelorin rip --virtual --out "${1:-rips/sample}"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows modules as two zip archives, from the builds scripts/wine-tests.sh makes
# (build/windows and build/windows64):
#   pelorin-VERSION-windows.zip          x86/ and x64/ with each pelorin.dll and its type library,
#                                        include/pelorin_encoder.h, README.txt, LICENSE.txt
#   pelorin-VERSION-windows-symbols.zip  each pelorin.dll.debug, at the same places: unpacked
#                                        over the first, each lies beside its module, where a
#                                        debugger that follows the module's debug link looks
#   windows-archive.sh [OUTPUT_FOLDER]   (default: build)
#   PELORIN_BUILD_ROOT                   where the two build folders are (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

root=${PELORIN_BUILD_ROOT:-build}
out=$(realpath -m "${1:-build}")
version=$(sed -n 's/^project(Pelorin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=pelorin-$version-windows

stage=$(mktemp -d /tmp/pelorin-archive.XXXXXX)
trap 'rm -rf "$stage"' EXIT
for pair in x86:windows x64:windows64; do
  arch=${pair%%:*} build=$root/${pair#*:}/src/com
  for file in pelorin.dll generated/pelorin.tlb pelorin.dll.debug; do
    [ -f "$build/$file" ] || { echo "$build/$file is missing: run scripts/wine-tests.sh first" >&2; exit 1; }
  done
  mkdir -p "$stage/modules/$name/$arch" "$stage/symbols/$name/$arch"
  cp "$build/pelorin.dll" "$build/generated/pelorin.tlb" "$stage/modules/$name/$arch/"
  cp "$build/pelorin.dll.debug" "$stage/symbols/$name/$arch/"
done
mkdir -p "$stage/modules/$name/include"
cp src/com/pelorin_encoder.h "$stage/modules/$name/include/"
# Notepad before Windows 10 shows only CR LF line ends.
sed 's/$/\r/' LICENSE >"$stage/modules/$name/LICENSE.txt"
sed "s/@VERSION@/$version/g; s/\$/\r/" scripts/windows-readme.txt >"$stage/modules/$name/README.txt"

mkdir -p "$out"
rm -f "$out/$name.zip" "$out/$name-symbols.zip"
(cd "$stage/modules" && cmake -E tar cf "$out/$name.zip" --format=zip "$name")
(cd "$stage/symbols" && cmake -E tar cf "$out/$name-symbols.zip" --format=zip "$name")
echo "$out/$name.zip"
echo "$out/$name-symbols.zip"

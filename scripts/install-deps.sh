#!/usr/bin/env bash
# Installs the Debian packages the build and the suites need, when any is missing.
#   install-deps.sh            everything: the native suites and their oracles, the Windows builds and Wine
#                              (32-bit and 64-bit),
#                              and clang with libFuzzer for the fuzz targets
#   install-deps.sh --native   only what building and running the native tool needs
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config nlohmann-json3-dev zlib1g-dev nettle-dev libcurl4-openssl-dev libflac-dev libmp3lame-dev libexpat1-dev libtag1-dev)
if [ "${1:-}" != "--native" ]; then
  packages+=(
    cuetools tmux python3 googletest libgtest-dev libgmock-dev libbenchmark-dev libdiscid-dev libcdio-dev cd-paranoia time sox
    # flac, metaflac, lame and mutagen judge the FLAC and MP3 files the suites write
    flac lame python3-mutagen
    # a real browser draws each rip's picture (tests/cli/rip_picture_process_test.cpp)
    chromium
    # the peers the virtual drive is tried with through pelorin vdrive (tests/vdrive)
    cdparanoia cdrdao icedax whipper eject
    # the install and the Debian package as a user meets them (tests/install): the man pages,
    # the completions, the package's making and its check
    groff man-db zsh dpkg-dev lintian
    mingw-w64 mingw-w64-tools wine wine32:i386 wine64 clang libclang-rt-14-dev
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (run this script as root to install them)" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
# The Windows suites run 32-bit programs under Wine, which needs the i386 architecture.
if [[ " ${missing[*]} " == *" wine32:i386 "* ]]; then
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
fi
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows archives (scripts/windows-archive.sh) hold what their README says, and the
# encoder's header builds a host's encoder for either bitness with the interface's identifier
# the type library gives.
#   tests/windows/archive_test.sh        (PELORIN_BUILD_ROOT as for scripts/wine-tests.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d /tmp/pelorin-archive-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

scripts/windows-archive.sh "$work" >/dev/null
version=$(sed -n 's/^project(Pelorin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=pelorin-$version-windows
(cd "$work" && cmake -E tar tf "$name.zip" | grep -v '/$' | sort >modules.txt &&
  cmake -E tar tf "$name-symbols.zip" | grep -v '/$' | sort >symbols.txt)
printf '%s\n' "$name/LICENSE.txt" "$name/README.txt" "$name/include/pelorin_encoder.h" \
  "$name/x64/pelorin.dll" "$name/x64/pelorin.tlb" "$name/x86/pelorin.dll" "$name/x86/pelorin.tlb" | sort >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/modules.txt" || fail "the modules' archive"
printf '%s\n' "$name/x64/pelorin.dll.debug" "$name/x86/pelorin.dll.debug" >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/symbols.txt" || fail "the symbols' archive"

(cd "$work" && cmake -E tar xf "$name.zip" && cmake -E tar xf "$name-symbols.zip")
for arch in x86:pei-i386 x64:pei-x86-64; do
  objdump -f "$work/$name/${arch%%:*}/pelorin.dll" | grep -q "file format ${arch#*:}" ||
    fail "${arch%%:*}/pelorin.dll is not ${arch#*:}"
  objdump -h "$work/$name/${arch%%:*}/pelorin.dll" | grep -q ' \.debug_info ' && fail "${arch%%:*}/pelorin.dll is not stripped"
done
grep -q 'SysWOW64\\regsvr32.exe x86\\pelorin.dll' "$work/$name/README.txt" || fail "README.txt: the 32-bit regsvr32 on 64-bit Windows"
grep -q 'System32\\regsvr32.exe x64\\pelorin.dll' "$work/$name/README.txt" || fail "README.txt: the 64-bit regsvr32"

# A host's encoder, built against the header alone, for each bitness.
cat >"$work/encoder.cpp" <<'CPP'
#include "pelorin_encoder.h"
struct Encoder : IAudioEncoderX {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(VARIANT_BOOL* ok) override { *ok = VARIANT_TRUE; return S_OK; }
  HRESULT STDMETHODCALLTYPE CreateFile(BSTR, VARIANT_BOOL* ok) override { *ok = VARIANT_TRUE; return S_OK; }
  HRESULT STDMETHODCALLTYPE ProcessData(LONG_PTR, LONG, VARIANT_BOOL* ok) override { *ok = VARIANT_TRUE; return S_OK; }
  HRESULT STDMETHODCALLTYPE CloseFile() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ShutDown() override { return S_OK; }
};
static_assert(sizeof(LONG_PTR) == sizeof(void*));
int main() { Encoder encoder; return IsEqualIID(IID_IAudioEncoderX, IID_IAudioEncoderX) ? 0 : 1; }
CPP
for compiler in i686-w64-mingw32-g++ x86_64-w64-mingw32-g++; do
  $compiler -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I"$work/$name/include" "$work/encoder.cpp" ||
    fail "an encoder does not build with $compiler against pelorin_encoder.h"
done
# The identifier is the type library's.
iid=$(grep -B 10 'interface IAudioEncoderX : IDispatch' src/com/pelorin.idl | sed -n 's/.*uuid(\([0-9A-F-]*\)).*/\1/p' | tail -1)
IFS=- read -r d1 d2 d3 d4 d5 <<<"$iid"
bytes=$(echo "$d4$d5" | sed 's/../0x&, /g; s/, $//')
grep -qF "IID_IAudioEncoderX = {0x$d1, 0x$d2, 0x$d3, {$bytes}};" "$work/$name/include/pelorin_encoder.h" ||
  fail "pelorin_encoder.h does not give IAudioEncoderX's identifier $iid"

echo "windows archive: $failures failures"
[ $failures -eq 0 ]

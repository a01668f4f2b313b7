// SPDX-License-Identifier: MIT
// The encoder interface, for hosts that implement their own encoder and hand it to the control
// with SetEncoder. It is what the type library declares as the dual interface IAudioEncoderX,
// for 32-bit and 64-bit hosts alike: the audio's address is pointer-sized, a 32-bit LONG in a
// 32-bit host and a 64-bit integer in a 64-bit one, as each module's type library says.
//
// The control calls Initialize, then for each file CreateFile, ProcessData for each block of its
// audio and CloseFile, then ShutDown; docs/com.md says more. <windows.h> may name CreateFile
// CreateFileA or CreateFileW: the host's declaration and definition take the same name, and the
// control finds the method by its place in the table, not by its name.
//
// Needs nothing but the Windows headers; the control does not include it.
#ifndef PELORIN_ENCODER_H
#define PELORIN_ENCODER_H

#include <windows.h>
#include <oaidl.h>

// {F33231D8-C5CF-47E8-9D0D-9A47AAAAF147}
static const IID IID_IAudioEncoderX = {0xF33231D8, 0xC5CF, 0x47E8, {0x9D, 0x0D, 0x9A, 0x47, 0xAA, 0xAA, 0xF1, 0x47}};

#ifdef __cplusplus
struct IAudioEncoderX : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Initialize(VARIANT_BOOL* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateFile(BSTR FileName, VARIANT_BOOL* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE ProcessData(LONG_PTR lpAudioData, LONG DataLength, VARIANT_BOOL* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseFile() = 0;
  virtual HRESULT STDMETHODCALLTYPE ShutDown() = 0;
};
#endif

#endif

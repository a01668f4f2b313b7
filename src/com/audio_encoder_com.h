// The host's encoder interface as COM declares it: after the seven operations of IDispatch, the
// five of the type library's dual IAudioEncoderX in the library's order, which
// tests/com/type_library_test.cpp holds this table to.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace pelorin::com {

struct IAudioEncoderX : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Initialize(VARIANT_BOOL* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateFile(BSTR FileName, VARIANT_BOOL* pVal) = 0;
  // Pointer-sized: a 32-bit LONG in the 32-bit module, a 64-bit integer in the 64-bit one, as
  // each module's type library declares it.
  virtual HRESULT STDMETHODCALLTYPE ProcessData(LONG_PTR lpAudioData, LONG DataLength, VARIANT_BOOL* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseFile() = 0;
  virtual HRESULT STDMETHODCALLTYPE ShutDown() = 0;
};

}  // namespace pelorin::com

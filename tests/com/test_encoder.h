// A host's own encoder: it implements the dual encoder interface and keeps what it is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/audio_encoder_com.h"
#include "com_test_support.h"

namespace pelorin::testing {

// The fields are public so that a test can set and read them directly. Nothing resets them, so a
// second run adds to what the first one left.
class TestEncoder : public com::IAudioEncoderX {
 public:
  virtual ~TestEncoder() = default;

  std::vector<std::string> files;
  // The audio of all files, joined in order of arrival without a mark between them.
  std::vector<std::uint8_t> audio;
  int closes = 0;
  // Whether a call came while the test's ExtractAudio call was still running.
  std::vector<bool> insideExtraction;
  // Set by the test just before ExtractAudio and cleared right after; CreateFile copies it into
  // insideExtraction.
  bool extracting = false;
  ULONG References() const { return refs_.Count(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
  // Reaching zero does not delete the object: its lifetime is its owner's, and the count is there
  // to be checked.
  ULONG STDMETHODCALLTYPE Release() override { return refs_.Drop(); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Calls by dispatch identifier are refused, so the control has to call the methods below through
  // the interface's table.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE Initialize(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE CreateFile(BSTR FileName, VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE ProcessData(LONG_PTR lpAudioData, LONG DataLength, VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE CloseFile() override;
  HRESULT STDMETHODCALLTYPE ShutDown() override { return S_OK; }

 private:
  TestRefCount refs_;
};

}  // namespace pelorin::testing

// A sink of the control's events, as a container connects one: it answers IDispatch and writes
// each event down as a line, with the thread it arrived on.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "com_test_support.h"

namespace pelorin::testing {

class EventSink : public IDispatch {
 public:
  virtual ~EventSink() = default;

  std::vector<std::string> lines;
  std::vector<DWORD> threads;
  int ends = 0;
  ULONG References() const { return refs_.Count(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return refs_.Drop(); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override;

 private:
  TestRefCount refs_;
};

}  // namespace pelorin::testing

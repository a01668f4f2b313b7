// A container's property bag held in memory, in the order of writing, as a form designer or a
// web page keeps a control's properties.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <string>
#include <utility>
#include <vector>

#include "com_test_support.h"

namespace pelorin::testing {

class MemoryPropertyBag : public IPropertyBag {
 public:
  MemoryPropertyBag() = default;
  virtual ~MemoryPropertyBag();
  MemoryPropertyBag(const MemoryPropertyBag&) = delete;
  MemoryPropertyBag& operator=(const MemoryPropertyBag&) = delete;

  // Stores a value as a container would have it, for instance text from a page.
  void Put(const std::wstring& name, const VARIANT& value);
  std::vector<std::wstring> Names() const;
  // The stored value converted to text, "" when missing.
  std::wstring TextOf(const std::wstring& name) const;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return refs_.Drop(); }
  HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
  HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* value) override;

 private:
  std::vector<std::pair<std::wstring, VARIANT>> entries_;
  TestRefCount refs_;
};

}  // namespace pelorin::testing

/*
 * Keeps named variants in a vector, where Read and Write find them by a linear, case-sensitive
 * search. Put and Write share one path that copies the value, so the caller keeps its own; the
 * destructor clears the copies.
 */
#include "memory_property_bag.h"

#include <algorithm>

namespace pelorin::testing {

MemoryPropertyBag::~MemoryPropertyBag() {
  for (auto& entry : entries_) VariantClear(&entry.second);
}

void MemoryPropertyBag::Put(const std::wstring& name, const VARIANT& value) {
  Write(name.c_str(), const_cast<VARIANT*>(&value));
}

std::vector<std::wstring> MemoryPropertyBag::Names() const {
  std::vector<std::wstring> names;
  for (const auto& entry : entries_) names.push_back(entry.first);
  return names;
}

std::wstring MemoryPropertyBag::TextOf(const std::wstring& name) const {
  const auto found = std::ranges::find(entries_, name, &std::pair<std::wstring, VARIANT>::first);
  if (found == entries_.end()) return {};
  VARIANT text;
  VariantInit(&text);
  // VARIANT_ALPHABOOL turns a boolean into the words True or False instead of -1 or 0.
  VariantChangeType(&text, const_cast<VARIANT*>(&found->second), VARIANT_ALPHABOOL, VT_BSTR);
  std::wstring result(V_BSTR(&text), SysStringLen(V_BSTR(&text)));
  VariantClear(&text);
  return result;
}

HRESULT MemoryPropertyBag::QueryInterface(REFIID iid, void** object) {
  if (iid != IID_IUnknown && iid != IID_IPropertyBag) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IPropertyBag*>(this);
  AddRef();
  return S_OK;
}

HRESULT MemoryPropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
  const auto found = std::ranges::find(entries_, std::wstring(name), &std::pair<std::wstring, VARIANT>::first);
  if (found == entries_.end()) return E_INVALIDARG;
  // The caller states the wanted type in the variant, so it is noted before VariantInit wipes it.
  // VT_EMPTY means the stored type as it is.
  const VARTYPE wanted = V_VT(value);
  VariantInit(value);
  return wanted == VT_EMPTY ? VariantCopy(value, &found->second)
                            : VariantChangeType(value, &found->second, 0, wanted);
}

HRESULT MemoryPropertyBag::Write(LPCOLESTR name, VARIANT* value) {
  auto found = std::ranges::find(entries_, std::wstring(name), &std::pair<std::wstring, VARIANT>::first);
  if (found == entries_.end()) {
    entries_.emplace_back(name, VARIANT{});
    found = entries_.end() - 1;
    // VariantCopy clears its target first, so a new entry must already be a valid empty variant.
    VariantInit(&found->second);
  }
  // Writing a known name replaces its value and keeps its place in the order.
  return VariantCopy(&found->second, value);
}

}  // namespace pelorin::testing

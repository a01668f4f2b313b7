// The reference count of one of our COM objects, which also holds the module while it lives.
#pragma once

#include <windows.h>

#include <atomic>

#include "com/module_state.h"

namespace pelorin::com {

class RefCount {
 public:
  ULONG Add() { return ++count_; }
  // The object deletes itself when this reaches 0.
  ULONG Drop() { return --count_; }

 private:
  std::atomic<ULONG> count_{1};
  ModuleHold hold_;
};

// The IUnknown part of one of our objects that offers a single interface besides IUnknown.
template <class Derived, class Interface, const IID& kInterfaceId>
class SingleInterfaceObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid != IID_IUnknown && iid != kInterfaceId) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG count = refs_.Drop();
    if (count == 0) delete static_cast<Derived*>(this);
    return count;
  }

 private:
  RefCount refs_;
};

}  // namespace pelorin::com

#include "com/control_class_factory.h"

#include <memory>

#include "automation/class_factory.h"
#include "com/com_control.h"
#include "com/com_guid.h"
#include "com/ref_count.h"
#include "control/pelorin_ids.h"
#include "control/pelorin_module.h"
#include "emulator/drive/virtual_drive_table.h"

namespace pelorin::com {
namespace {

// A scripted host cannot install the virtual drives itself, so PELORIN_DRIVES reaches them
// through the module, before the first control looks for its drives.
void InstallVirtualDrivesOnce() {
  static const bool installed = [] {
    emulator::InstallVirtualDrives();
    return true;
  }();
  (void)installed;
}

class ControlClassFactory final
    : public SingleInterfaceObject<ControlClassFactory, IClassFactory, IID_IClassFactory> {
 public:
  explicit ControlClassFactory(automation::ClassFactoryPtr factory) : factory_(std::move(factory)) {}

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    InstallVirtualDrivesOnce();
    automation::DispatchPtr created;
    if (factory_->CreateInstance(created) != automation::kOk) return E_OUTOFMEMORY;
    auto control = std::dynamic_pointer_cast<CPelorinCtrl>(created);
    if (!control) return E_UNEXPECTED;
    auto* wrapper = new ComControl(std::move(control));
    const HRESULT hr = wrapper->QueryInterface(iid, object);
    wrapper->Release();
    return hr;
  }

  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    return factory_->LockServer(lock != FALSE) == automation::kOk ? S_OK : E_FAIL;
  }

 private:
  // Only the last Release deletes it.
  friend SingleInterfaceObject;
  ~ControlClassFactory() = default;

  automation::ClassFactoryPtr factory_;
};

}  // namespace

IClassFactory* MakeControlClassFactory() {
  automation::ClassFactoryPtr factory;
  if (PelorinModule().GetClassObject(kClsidPelorin, factory) != automation::kOk) return nullptr;
  return new ControlClassFactory(std::move(factory));
}

}  // namespace pelorin::com

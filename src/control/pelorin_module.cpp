/*
 * Describes the type library and its single control class, and answers the four entry points
 * through one module object. That object is built on first use from the descriptor and the
 * process's class registry; later calls reuse it, so registration and class lookup work on the
 * same instance.
 */
#include "control/pelorin_module.h"

#include <memory>

#include "control/pelorin_ctrl.h"
#include "control/pelorin_ids.h"

namespace pelorin {

automation::ModuleDescriptor PelorinModuleDescriptor() {
  automation::ModuleDescriptor module;
  module.typeLib = {kLibidPelorinLib, {kVersionMajor, kVersionMinor}, kTypeLibLocale, kTypeLibHelpString, kHelpFile};
  automation::ClassDescriptor control;
  control.clsid = kClsidPelorin;
  control.progId = kProgId;
  control.typeName = kTypeName;
  control.threading = automation::ThreadingModel::Apartment;
  control.miscStatus = kMiscStatus;
  control.insertable = true;
  // Captures nothing, so each call makes a separate control.
  control.create = []() -> automation::DispatchPtr { return std::make_shared<CPelorinCtrl>(); };
  module.classes.push_back(std::move(control));
  return module;
}

automation::ClassRegistry& ProcessClassRegistry() {
  static automation::ClassRegistry registry;
  return registry;
}

automation::Module& PelorinModule() {
  // The registry is fully constructed while this argument is evaluated, so at exit it is destroyed
  // after the module.
  static automation::Module module(PelorinModuleDescriptor(), ProcessClassRegistry());
  return module;
}

automation::HResult DllRegisterServer() { return PelorinModule().RegisterModule(); }
automation::HResult DllUnregisterServer() { return PelorinModule().UnregisterModule(); }
automation::HResult DllGetClassObject(const automation::Guid& clsid, automation::ClassFactoryPtr& factory) {
  return PelorinModule().GetClassObject(clsid, factory);
}
automation::HResult DllCanUnloadNow() { return PelorinModule().CanUnloadNow(); }

}  // namespace pelorin

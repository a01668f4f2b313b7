// A component module: the classes it serves and its type library, with the four entry points
// that a COM module exports (register, unregister, get a class object, may it unload). The
// control's module describes itself with a ModuleDescriptor; the Windows build forwards its
// exports to the same calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/class_registry.h"

namespace pelorin::automation {

struct ClassDescriptor {
  Guid clsid;
  std::string progId;
  std::string typeName;
  ThreadingModel threading = ThreadingModel::Apartment;
  std::uint32_t miscStatus = 0;
  bool insertable = false;
  std::function<DispatchPtr()> create;  // a new object per call; null when it cannot be made
};

struct ModuleDescriptor {
  TypeLibRegistration typeLib;  // every class refers to it
  std::vector<ClassDescriptor> classes;
};

class Module {
 public:
  // The registry outlives the module. Objects and factories the module handed out may outlive it.
  Module(ModuleDescriptor descriptor, ClassRegistry& registry);

  // DllRegisterServer: the type library, then each class. kSelfRegTypeLib or kSelfRegClass for
  // the step that failed; nothing after it is attempted.
  HResult RegisterModule();
  // DllUnregisterServer: the type library (by identifier and version), then each class.
  HResult UnregisterModule();
  // DllGetClassObject: kClassNotAvailable for a class the module does not serve.
  HResult GetClassObject(const Guid& clsid, ClassFactoryPtr& factory);
  // DllCanUnloadNow: kOk when no object it created is alive and no factory holds a lock, else kFalse.
  HResult CanUnloadNow() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  ClassRegistry& registry_;
};

}  // namespace pelorin::automation

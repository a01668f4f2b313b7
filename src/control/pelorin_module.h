// The control's module: what it registers and the four entry points a host's component
// system calls. The Windows build exports the same four under their system names.
#pragma once

#include "automation/class_registry.h"
#include "automation/module.h"

namespace pelorin {

automation::ModuleDescriptor PelorinModuleDescriptor();

// The process's class registry, which a create-object-by-ProgID call consults natively.
automation::ClassRegistry& ProcessClassRegistry();
// The module object of this process, serving the control class from the registry above.
automation::Module& PelorinModule();

automation::HResult DllRegisterServer();
automation::HResult DllUnregisterServer();
automation::HResult DllGetClassObject(const automation::Guid& clsid, automation::ClassFactoryPtr& factory);
automation::HResult DllCanUnloadNow();

}  // namespace pelorin

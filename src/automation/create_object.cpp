/*
 * Stops at the first step that fails and returns its code, so the factory is used only after the
 * module's server call has succeeded.
 */
#include "automation/create_object.h"

namespace pelorin::automation {

HResult CreateObjectByProgId(const ClassRegistry& registry, std::string_view progId, DispatchPtr& object) {
  const ClassRegistration* registration = registry.FindProgId(progId);
  if (registration == nullptr) return kInvalidClassString;
  ClassFactoryPtr factory;
  const HResult hr = registration->server(registration->clsid, factory);
  if (Failed(hr)) return hr;
  return factory->CreateInstance(object);
}

}  // namespace pelorin::automation

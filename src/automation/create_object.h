// What a host's CreateObject("Some.ProgID") does: find the class by its ProgID, ask its module
// for the factory, and create one object.
#pragma once

#include <string_view>

#include "automation/class_registry.h"

namespace pelorin::automation {

// kInvalidClassString for an unknown ProgID, kServerNotFound when the module that registered
// the class is gone, else what the module and its factory answer.
HResult CreateObjectByProgId(const ClassRegistry& registry, std::string_view progId, DispatchPtr& object);

}  // namespace pelorin::automation

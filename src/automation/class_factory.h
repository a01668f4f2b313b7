// A class's factory, as a module hands it out: one new object per CreateInstance.
#pragma once

#include <functional>
#include <memory>

#include "automation/guid.h"
#include "automation/hresult.h"
#include "automation/variant.h"

namespace pelorin::automation {

class ClassFactory {
 public:
  virtual ~ClassFactory() = default;
  virtual HResult CreateInstance(DispatchPtr& object) = 0;
  // A host that keeps the factory for later creations locks the module in memory meanwhile.
  virtual HResult LockServer(bool lock) = 0;
};

using ClassFactoryPtr = std::shared_ptr<ClassFactory>;

// How the class registry reaches the module that serves a class: its GetClassObject.
using ClassObjectSource = std::function<HResult(const Guid& clsid, ClassFactoryPtr& factory)>;

}  // namespace pelorin::automation

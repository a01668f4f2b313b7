/*
 * Serves a module's classes to a registry and to hosts, and counts what keeps the module in use.
 * Registration gives the registry a callback per class that ends in the same class lookup as a
 * direct request; the lookup yields a factory, and the factory wraps each object it makes so that
 * the shared state counts it. Factories and objects share ownership of that state with the module,
 * so descriptors and counters stay valid after the module itself is destroyed.
 */
#include "automation/module.h"

#include <algorithm>
#include <atomic>

namespace pelorin::automation {

struct Module::State {
  ModuleDescriptor descriptor;
  std::atomic<int> objects{0};
  std::atomic<int> locks{0};
};

namespace {

// Keeps the module's object count for as long as any reference to the object lives.
class CountedObject {
 public:
  CountedObject(DispatchPtr object, std::shared_ptr<Module::State> state)
      : object_(std::move(object)), state_(std::move(state)) {
    ++state_->objects;
  }
  ~CountedObject() {
    // Released before the count drops; left to member destruction, the object's destructor could
    // still be running when the count already reads zero.
    object_.reset();
    --state_->objects;
  }
  CountedObject(const CountedObject&) = delete;
  CountedObject& operator=(const CountedObject&) = delete;

  Dispatchable* Get() const { return object_.get(); }

 private:
  DispatchPtr object_;
  std::shared_ptr<Module::State> state_;
};

class ModuleClassFactory : public ClassFactory {
 public:
  ModuleClassFactory(std::shared_ptr<Module::State> state, const ClassDescriptor& descriptor)
      : state_(std::move(state)), descriptor_(descriptor) {}

  HResult CreateInstance(DispatchPtr& object) override {
    DispatchPtr created = descriptor_.create ? descriptor_.create() : nullptr;
    if (!created) return kOutOfMemory;
    auto counted = std::make_shared<CountedObject>(std::move(created), state_);
    Dispatchable* raw = counted->Get();
    // The aliasing constructor makes a pointer that addresses the object but owns the wrapper, so
    // the last copy to go destroys both and lowers the count. raw is fetched beforehand because
    // counted is moved from here.
    object = DispatchPtr(std::move(counted), raw);
    return kOk;
  }

  HResult LockServer(bool lock) override {
    if (lock) {
      ++state_->locks;
      return kOk;
    }
    // An unlock without a lock is the host's error; the count must not go negative.
    int current = state_->locks.load();
    do {
      if (current == 0) return kFail;
    } while (!state_->locks.compare_exchange_weak(current, current - 1));
    return kOk;
  }

 private:
  std::shared_ptr<Module::State> state_;
  const ClassDescriptor& descriptor_;  // lives in state_
};

HResult ClassObjectOf(const std::shared_ptr<Module::State>& state, const Guid& clsid, ClassFactoryPtr& factory) {
  const auto& classes = state->descriptor.classes;
  const auto found = std::ranges::find(classes, clsid, &ClassDescriptor::clsid);
  if (found == classes.end()) return kClassNotAvailable;
  factory = std::make_shared<ModuleClassFactory>(state, *found);
  return kOk;
}

}  // namespace

Module::Module(ModuleDescriptor descriptor, ClassRegistry& registry)
    : state_(std::make_shared<State>()), registry_(registry) {
  state_->descriptor = std::move(descriptor);
}

HResult Module::RegisterModule() {
  const TypeLibRegistration& typeLib = state_->descriptor.typeLib;
  if (!registry_.AddTypeLib(typeLib)) return kSelfRegTypeLib;
  // Held weakly so that the registry's callbacks do not keep the state alive; once the module and
  // everything sharing its state are gone, they answer kServerNotFound.
  const std::weak_ptr<State> module = state_;
  for (const ClassDescriptor& c : state_->descriptor.classes) {
    ClassRegistration entry{c.clsid,    c.progId,     c.typeName,  typeLib.id,
                            typeLib.version, c.threading, c.miscStatus, c.insertable,
                            [module](const Guid& clsid, ClassFactoryPtr& factory) {
                              const auto state = module.lock();
                              return state ? ClassObjectOf(state, clsid, factory) : kServerNotFound;
                            }};
    if (!registry_.AddClass(std::move(entry))) return kSelfRegClass;
  }
  return kOk;
}

HResult Module::UnregisterModule() {
  const TypeLibRegistration& typeLib = state_->descriptor.typeLib;
  if (!registry_.RemoveTypeLib(typeLib.id, typeLib.version)) return kSelfRegTypeLib;
  for (const ClassDescriptor& c : state_->descriptor.classes) {
    if (!registry_.RemoveClass(c.clsid)) return kSelfRegClass;
  }
  return kOk;
}

HResult Module::GetClassObject(const Guid& clsid, ClassFactoryPtr& factory) {
  return ClassObjectOf(state_, clsid, factory);
}

HResult Module::CanUnloadNow() const {
  return state_->objects == 0 && state_->locks == 0 ? kOk : kFalse;
}

}  // namespace pelorin::automation

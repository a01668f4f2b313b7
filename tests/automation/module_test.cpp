/*
 * Tests how a module offers its classes to a host: a descriptor lists a type library and classes,
 * RegisterModule enters them in a ClassRegistry, and CreateObjectByProgId goes from a ProgID
 * through the registry to the module's class factory and a new object. The tests also cover when
 * the module may be unloaded, what happens to objects after the Module is destroyed, and which
 * step a failed registration reports. Each test uses its own registry, so registrations do not
 * leak between them.
 */
#include "automation/module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "automation/create_object.h"
#include "automation_printers.h"
#include "test_control.h"

namespace pelorin::automation {
namespace {

using testing::TestControl;

constexpr Guid kClassId{0x1C8E37A2, 0x5D10, 0x4F3B, {0x9A, 0x61, 0x0B, 0x7E, 0x42, 0xD3, 0xC5, 0x18}};
constexpr Guid kTypeLibId{0x7F02B9D4, 0x33A1, 0x4C6E, {0x8D, 0x05, 0xE1, 0x9B, 0x70, 0x2A, 0x64, 0xF3}};
constexpr TypeLibVersion kTypeLibVersion{1, 4};
constexpr std::uint32_t kMiscStatus = 0x20591;

// Describes one class in one type library. The two parameters let the failure test replace just
// the ProgID or the library id; the creation function makes a new control on every call.
ModuleDescriptor TestModule(std::string progId = "TEST.TestCtrl.1", Guid typeLib = kTypeLibId) {
  ModuleDescriptor module;
  module.typeLib = {typeLib, kTypeLibVersion, 0x409, "Test Control Library", "Test.chm"};
  module.classes.push_back({kClassId, std::move(progId), "Test Control", ThreadingModel::Apartment, kMiscStatus, true,
                            [] { return std::make_shared<TestControl>(); }});
  return module;
}

// Uses an object as a script would: finds the member by name, then invokes it with method and get
// combined. It shows that a created object works, not merely that it exists. The first failure is
// returned, and sum is written by Invoke alone.
HResult AddByName(const DispatchPtr& object, std::int16_t a, std::int16_t b, Variant& sum) {
  DispId id = 0;
  const HResult hr = object->GetIDsOfNames("add", id);
  if (Failed(hr)) return hr;
  const Variant args[] = {Variant(a), Variant(b)};
  return object->Invoke(id, kInvokeMethod | kInvokePropertyGet, args, &sum, nullptr, nullptr);
}

TEST(GuidTest, RegistryTextForm) {
  // The first two of the eight trailing bytes form the fourth group and the other six the last.
  // Digits are upper case and padded, so 0x0B prints as 0B.
  EXPECT_EQ(ToString(kClassId), "{1C8E37A2-5D10-4F3B-9A61-0B7E42D3C518}");
  EXPECT_EQ(ToString(Guid{}), "{00000000-0000-0000-0000-000000000000}");
}

TEST(ModuleTest, RegistrationRecordsTheClassAndItsTypeLibrary) {
  ClassRegistry registry;
  Module module(TestModule(), registry);
  ASSERT_EQ(module.RegisterModule(), kOk);

  const TypeLibRegistration* typeLib = registry.FindTypeLib(kTypeLibId, kTypeLibVersion);
  ASSERT_NE(typeLib, nullptr);
  EXPECT_EQ(typeLib->helpFile, "Test.chm");

  // Found by ProgID here and checked against the class id, which ties both ways of looking up a
  // class to one entry.
  const ClassRegistration* entry = registry.FindProgId("TEST.TestCtrl.1");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->clsid, kClassId);
  EXPECT_EQ(entry->typeName, "Test Control");
  EXPECT_EQ(entry->typeLib, kTypeLibId);
  EXPECT_EQ(entry->typeLibVersion, kTypeLibVersion);
  EXPECT_EQ(entry->threading, ThreadingModel::Apartment);
  EXPECT_EQ(entry->miscStatus, kMiscStatus);
  EXPECT_TRUE(entry->insertable);
}

TEST(ModuleTest, CreateByProgIdGivesANewWorkingObjectEachTime) {
  ClassRegistry registry;
  Module module(TestModule(), registry);
  ASSERT_EQ(module.RegisterModule(), kOk);

  DispatchPtr first;
  DispatchPtr second;
  // The lower-case spelling finds the same class, as ProgIDs are compared without regard to case.
  ASSERT_EQ(CreateObjectByProgId(registry, "test.testctrl.1", first), kOk);
  ASSERT_EQ(CreateObjectByProgId(registry, "TEST.TestCtrl.1", second), kOk);
  EXPECT_NE(first, second);

  Variant sum;
  ASSERT_EQ(AddByName(first, 20, 22, sum), kOk);
  EXPECT_EQ(sum, Variant(std::int16_t{42}));
  // The object is the control itself, so a host can also give it its site.
  EXPECT_NE(std::dynamic_pointer_cast<ControlBase>(first), nullptr);
}

TEST(ModuleTest, UnregisteringRemovesTheClass) {
  ClassRegistry registry;
  Module module(TestModule(), registry);
  ASSERT_EQ(module.RegisterModule(), kOk);
  ASSERT_EQ(module.UnregisterModule(), kOk);

  EXPECT_EQ(registry.FindClass(kClassId), nullptr);
  EXPECT_EQ(registry.FindTypeLib(kTypeLibId, kTypeLibVersion), nullptr);
  DispatchPtr object;
  EXPECT_EQ(CreateObjectByProgId(registry, "TEST.TestCtrl.1", object), kInvalidClassString);
  // A failed creation leaves the pointer null, so a host may also test the object instead of the
  // result.
  EXPECT_EQ(object, nullptr);

  // With both entries gone, the type library's error is the one reported.
  EXPECT_EQ(module.UnregisterModule(), kSelfRegTypeLib);  // nothing left to remove
  ASSERT_EQ(module.RegisterModule(), kOk);                 // and it can come back
  EXPECT_EQ(CreateObjectByProgId(registry, "TEST.TestCtrl.1", object), kOk);
}

TEST(ModuleTest, RegistrationFailuresNameTheStep) {
  struct FailureCase {
    const char* what;
    std::string progId;
    Guid typeLib;
    HResult expected;
    bool typeLibRegistered;
  };
  // The type library is registered before the class. If the library is refused, the class is not
  // attempted; if the class is refused, the library stays registered, as there is no rollback. The
  // ProgID rules are COM's: at most 39 characters, no leading digit, and no punctuation other than
  // periods.
  const FailureCase cases[] = {
      {"null type library", "TEST.TestCtrl.1", Guid{}, kSelfRegTypeLib, false},
      {"ProgID beginning with a digit", "1TEST.Ctrl", kTypeLibId, kSelfRegClass, true},
      {"ProgID with an underscore", "TEST.Test_Ctrl", kTypeLibId, kSelfRegClass, true},
      {"ProgID of 40 characters", std::string(40, 'A'), kTypeLibId, kSelfRegClass, true},
      {"empty ProgID", "", kTypeLibId, kSelfRegClass, true},
  };
  for (const FailureCase& c : cases) {
    ClassRegistry registry;
    Module module(TestModule(c.progId, c.typeLib), registry);
    EXPECT_EQ(module.RegisterModule(), c.expected) << c.what;
    EXPECT_EQ(registry.FindClass(kClassId), nullptr) << c.what;
    EXPECT_EQ(registry.FindTypeLib(kTypeLibId, kTypeLibVersion) != nullptr, c.typeLibRegistered) << c.what;
  }
}

TEST(ModuleTest, UnregisteringAClassThatIsGoneFails) {
  ClassRegistry registry;
  Module module(TestModule(), registry);
  ASSERT_EQ(module.RegisterModule(), kOk);
  // The class is removed behind the module's back while its type library stays, so the failure
  // belongs to the class step and gets that code.
  ASSERT_TRUE(registry.RemoveClass(kClassId));
  EXPECT_EQ(module.UnregisterModule(), kSelfRegClass);
}

TEST(ModuleTest, ClassObjectOnlyForItsOwnClasses) {
  ClassRegistry registry;
  Module module(TestModule(), registry);
  ClassFactoryPtr factory;
  // A type library's id is a well-formed GUID but names no class, so the request is refused and
  // the factory stays null.
  EXPECT_EQ(module.GetClassObject(kTypeLibId, factory), kClassNotAvailable);
  EXPECT_EQ(factory, nullptr);
  ASSERT_EQ(module.GetClassObject(kClassId, factory), kOk);
  DispatchPtr object;
  ASSERT_EQ(factory->CreateInstance(object), kOk);
  EXPECT_NE(object, nullptr);
}

TEST(ModuleTest, CanUnloadOnlyWithoutObjectsOrLocks) {
  ClassRegistry registry;
  Module module(TestModule(), registry);
  EXPECT_EQ(module.CanUnloadNow(), kOk);

  ClassFactoryPtr factory;
  ASSERT_EQ(module.GetClassObject(kClassId, factory), kOk);
  EXPECT_EQ(module.CanUnloadNow(), kOk);  // a factory alone does not hold the module

  DispatchPtr object;
  ASSERT_EQ(factory->CreateInstance(object), kOk);
  // The module counts objects, not references to them: dropping one of two pointers changes
  // nothing, and the count falls when the last one goes.
  DispatchPtr anotherReference = object;
  EXPECT_EQ(module.CanUnloadNow(), kFalse);
  object.reset();
  EXPECT_EQ(module.CanUnloadNow(), kFalse);
  anotherReference.reset();
  EXPECT_EQ(module.CanUnloadNow(), kOk);

  // A lock holds the module even with no object alive, so a host can keep the server ready between
  // creations.
  ASSERT_EQ(factory->LockServer(true), kOk);
  EXPECT_EQ(module.CanUnloadNow(), kFalse);
  ASSERT_EQ(factory->LockServer(false), kOk);
  EXPECT_EQ(module.CanUnloadNow(), kOk);
  // One unlock too many is refused and must not push the count below zero, where it would upset a
  // later lock.
  EXPECT_EQ(factory->LockServer(false), kFail);
  EXPECT_EQ(module.CanUnloadNow(), kOk);
}

TEST(ModuleTest, ObjectsOutliveTheirModule) {
  ClassRegistry registry;
  DispatchPtr object;
  {
    // The inner scope destroys the Module while the object is still held outside. What the object
    // needs from its module therefore has to live as long as the object does.
    Module module(TestModule(), registry);
    ASSERT_EQ(module.RegisterModule(), kOk);
    ASSERT_EQ(CreateObjectByProgId(registry, "TEST.TestCtrl.1", object), kOk);
  }
  Variant sum;
  EXPECT_EQ(AddByName(object, 1, 2, sum), kOk);
  // Once its last object has gone, the registration stays but its server is gone.
  object.reset();
  DispatchPtr another;
  EXPECT_EQ(CreateObjectByProgId(registry, "TEST.TestCtrl.1", another), kServerNotFound);
}

TEST(ModuleTest, FactoryThatCannotMakeTheObjectReportsIt) {
  ClassRegistry registry;
  ModuleDescriptor descriptor = TestModule();
  // The creation function is replaced before the descriptor is moved into the module. A null
  // result is reported as kOutOfMemory, and it must not be counted as an object, or the module
  // could not be unloaded afterwards.
  descriptor.classes[0].create = [] { return DispatchPtr(); };
  Module module(std::move(descriptor), registry);
  ASSERT_EQ(module.RegisterModule(), kOk);
  DispatchPtr object;
  EXPECT_EQ(CreateObjectByProgId(registry, "TEST.TestCtrl.1", object), kOutOfMemory);
  EXPECT_EQ(module.CanUnloadNow(), kOk);
}

TEST(ClassRegistryTest, ProgIdMovesToTheClassThatRegisteredItLast) {
  ClassRegistry registry;
  // Fills the server field of both entries. Nothing is created in this test, so it is not called.
  const auto server = [](const Guid&, ClassFactoryPtr&) { return kClassNotAvailable; };
  const Guid other{0x2, 0, 0, {}};
  ASSERT_TRUE(registry.AddClass({kClassId, "TEST.Shared.1", "First", {}, {}, ThreadingModel::Apartment, 0, false, server}));
  ASSERT_TRUE(registry.AddClass({other, "test.shared.1", "Second", {}, {}, ThreadingModel::Apartment, 0, false, server}));
  // Both spellings are the same ProgID, and the later registration takes it over; the first class
  // stays registered under its class id.
  EXPECT_EQ(registry.FindProgId("TEST.Shared.1")->clsid, other);
  // Removing the first class leaves the ProgID with the second.
  ASSERT_TRUE(registry.RemoveClass(kClassId));
  EXPECT_EQ(registry.FindProgId("TEST.Shared.1")->clsid, other);
  EXPECT_FALSE(registry.RemoveClass(kClassId));
}

}  // namespace
}  // namespace pelorin::automation

// The module's self-registration called as regsvr32 calls it, with the registry made to refuse
// one step at a time: a key that is volatile takes no lasting subkeys, so the step that needs one
// fails and the codes of the failed step come back.
#include <gtest/gtest.h>
#include <olectl.h>

#include <string>

#include "automation/guid.h"
#include "com_test_support.h"
#include "control/pelorin_ids.h"

namespace pelorin {
namespace {

const std::string kClassKey = "CLSID\\" + automation::ToString(kClsidPelorin);
const std::string kTypeLibKey = "TypeLib\\" + automation::ToString(kLibidPelorinLib);

bool KeyExists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Each case starts unregistered and leaves the registration as it found it, so that it can run
// between the steps of a suite that registered the module.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(module_.Handle(), nullptr);
    wasRegistered_ = KeyExists(kClassKey);
    module_.Unregister();
    ASSERT_FALSE(KeyExists(kClassKey));
  }
  void TearDown() override {
    if (!blocker_.empty()) RegDeleteKeyA(HKEY_CLASSES_ROOT, blocker_.c_str());
    module_.Unregister();
    // What a step that failed half-way left behind.
    for (const std::string& key : {kClassKey, std::string(kProgId), kTypeLibKey}) {
      RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
    }
    if (wasRegistered_) module_.Register();
  }

  void BlockWithVolatileKey(const std::string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    blocker_ = path;
  }

  testing::PelorinModule module_;
  bool wasRegistered_ = false;
  std::string blocker_;
};

TEST_F(Registration, RegistersAndUnregistersTheClassAndTheTypeLibrary) {
  ASSERT_EQ(module_.Register(), S_OK);
  EXPECT_TRUE(KeyExists(kClassKey + "\\InprocServer32"));
  EXPECT_TRUE(KeyExists(kProgId));
  EXPECT_TRUE(KeyExists(kTypeLibKey + "\\1.4"));

  ASSERT_EQ(module_.Unregister(), S_OK);
  EXPECT_FALSE(KeyExists(kClassKey));
  EXPECT_FALSE(KeyExists(kProgId));
  EXPECT_FALSE(KeyExists(kTypeLibKey));
  EXPECT_EQ(module_.Unregister(), SELFREG_E_TYPELIB) << "nothing left to unregister";
}

TEST_F(Registration, AFailedStepReportsItselfAndNothingAfterItHappens) {
  struct Case {
    const char* what;
    std::string blocked;
    HRESULT expected;
    bool typeLibRegistered;
  };
  const Case cases[] = {
      {"type library", kTypeLibKey, SELFREG_E_TYPELIB, false},
      {"class", kClassKey, SELFREG_E_CLASS, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockWithVolatileKey(c.blocked);
    EXPECT_EQ(module_.Register(), c.expected);
    EXPECT_EQ(KeyExists(kTypeLibKey + "\\1.4"), c.typeLibRegistered);
    EXPECT_FALSE(KeyExists(kClassKey + "\\InprocServer32"));
    EXPECT_FALSE(KeyExists(kProgId)) << "the ProgID comes after the class";
    RegDeleteKeyA(HKEY_CLASSES_ROOT, blocker_.c_str());
    blocker_.clear();
    module_.Unregister();
  }
}

TEST_F(Registration, UnregisteringAClassThatIsGoneReportsTheClassStep) {
  ASSERT_EQ(module_.Register(), S_OK);
  ASSERT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, kClassKey.c_str()), ERROR_SUCCESS);
  EXPECT_EQ(module_.Unregister(), SELFREG_E_CLASS);
  EXPECT_FALSE(KeyExists(kTypeLibKey)) << "the type library step came first and succeeded";
}

}  // namespace
}  // namespace pelorin

// The control's module on the native build: registration over our own class registry, creation
// by ProgID, and the About box through the host.
#include <gtest/gtest.h>

#include <optional>

#include "automation/create_object.h"
#include "control/pelorin_ids.h"
#include "control/pelorin_module.h"
#include "control_rig.h"
#include "platform/drive_table.h"

namespace pelorin {
namespace {

TEST(Module, RegistersTheControlClassAndItsTypeLibrary) {
  auto& registry = ProcessClassRegistry();
  ASSERT_EQ(DllRegisterServer(), automation::kOk);
  const auto* entry = registry.FindProgId("pelorin.pelorinctrl.1");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->clsid, kClsidPelorin);
  EXPECT_EQ(entry->typeName, "Pelorin Control");
  EXPECT_EQ(entry->miscStatus, 0x20591u);
  EXPECT_TRUE(entry->insertable);
  EXPECT_EQ(entry->threading, automation::ThreadingModel::Apartment);
  EXPECT_EQ(entry->typeLib, kLibidPelorinLib);
  EXPECT_EQ(entry->typeLibVersion, (automation::TypeLibVersion{1, 4}));
  const auto* typeLib = registry.FindTypeLib(kLibidPelorinLib, {1, 4});
  ASSERT_NE(typeLib, nullptr);
  EXPECT_EQ(typeLib->helpFile, "Pelorin.chm");
  EXPECT_EQ(typeLib->locale, 0x409u);

  {
    automation::DispatchPtr object;
    ASSERT_EQ(automation::CreateObjectByProgId(registry, kProgId, object), automation::kOk);
    ASSERT_NE(std::dynamic_pointer_cast<CPelorinCtrl>(object), nullptr);
    EXPECT_EQ(DllCanUnloadNow(), automation::kFalse) << "an object is alive";
  }
  EXPECT_EQ(DllCanUnloadNow(), automation::kOk);

  ASSERT_EQ(DllUnregisterServer(), automation::kOk);
  EXPECT_EQ(registry.FindProgId(kProgId), nullptr);
  EXPECT_EQ(registry.FindTypeLib(kLibidPelorinLib, {1, 4}), nullptr);
  automation::DispatchPtr none;
  EXPECT_EQ(automation::CreateObjectByProgId(registry, kProgId, none), automation::kInvalidClassString);
  EXPECT_EQ(DllUnregisterServer(), automation::kSelfRegTypeLib) << "nothing left to remove";
}

TEST(Module, AboutBoxIsShownByTheHostThatOffersToShowIt) {
  testing::ControlRig rig({});
  rig.Control().AboutBox();  // no presenter: nothing to show it on, and no failure
  std::vector<AboutContent> shown;
  rig.Host().SetAboutPresenter([&shown](const AboutContent& content) { shown.push_back(content); });
  rig.Control().AboutBox();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "About Pelorin");
  EXPECT_EQ(shown[0].button, "&OK");
  EXPECT_EQ(shown[0].text.rfind("Pelorin is a component which adds the ability to 'Rip' audio data", 0), 0u);
}

TEST(Module, AboutBoxFallsBackToTheControlsOwnPresenterWhenTheSiteOffersNone) {
  struct Counter : AboutPresenter {
    void ShowModal(const AboutContent&) override { ++shown; }
    int shown = 0;
  };
  Counter own;
  testing::ControlRig rig({});
  rig.Control().SetAboutPresenter(&own);
  rig.Control().AboutBox();
  EXPECT_EQ(own.shown, 0) << "the host's site offers to show it";

  CPelorinCtrl unsited;
  unsited.SetAboutPresenter(&own);
  unsited.AboutBox();
  EXPECT_EQ(own.shown, 1);
}

class SiteAnswering : public automation::ClientSite {
 public:
  explicit SiteAnswering(std::optional<bool> userMode) : userMode_(userMode) {}
  bool GetAmbientUserMode(bool& userMode) override {
    if (userMode_) userMode = *userMode_;
    return userMode_.has_value();
  }

 private:
  std::optional<bool> userMode_;
};

class WindowedControl : public CPelorinCtrl {
 public:
  using CPelorinCtrl::ControlWindow;
};

TEST(Module, TheWindowComesWithASiteInRunModeOrOneThatDoesNotSay) {
  platform::DriveTable::Set({});
  WindowedControl control;
  EXPECT_EQ(control.ControlWindow(), nullptr) << "no site, no window";
  control.SetClientSite(std::make_shared<SiteAnswering>(false));
  EXPECT_EQ(control.ControlWindow(), nullptr) << "design mode";
  control.SetClientSite(std::make_shared<SiteAnswering>(std::nullopt));
  const auto* unanswered = control.ControlWindow();
  EXPECT_NE(unanswered, nullptr);
  control.SetClientSite(std::make_shared<SiteAnswering>(true));
  const auto* running = control.ControlWindow();
  EXPECT_NE(running, nullptr);
  control.SetClientSite(nullptr);
  EXPECT_EQ(control.ControlWindow(), running) << "taking the site back leaves the window alone";
  platform::DriveTable::Reset();
}

}  // namespace
}  // namespace pelorin

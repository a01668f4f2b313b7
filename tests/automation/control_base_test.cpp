/*
 * Tests what ControlBase gives a concrete control: saving to and loading from a property bag, the
 * modified flag, event firing, the extent, and a window whose existence depends on the client
 * site. TestControl supplies the properties and handlers, and the tests read its public fields to
 * see what arrived. Property writes go through Invoke, as a host would send them. Window tests
 * post messages and then look at which were delivered by the pump and which were reported as
 * discarded when the window went away.
 */
#include "automation/control_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation_printers.h"
#include "automation/property_bag_text.h"
#include "platform/message_window.h"
#include "test_control.h"

namespace pelorin::automation {
namespace {

using testing::kNoteMessage;
using testing::kTestVersion;
using testing::TestControl;

class FakeSite : public ClientSite {
 public:
  explicit FakeSite(std::optional<bool> userMode) : userMode_(userMode) {}
  bool GetAmbientUserMode(bool& userMode) override {
    // An empty optional plays a host that does not know the property: the call fails and userMode
    // is left as it was.
    if (!userMode_) return false;
    userMode = *userMode_;
    return true;
  }

 private:
  std::optional<bool> userMode_;
};

// Keeps the order of the bag's entries, which the caller compares as well as the names.
std::vector<std::string> NamesOf(const PropertyBag& bag) {
  std::vector<std::string> names;
  for (const auto& entry : bag.Entries()) names.push_back(entry.name);
  return names;
}

TEST(ControlPersistenceTest, FrameworkEntriesLeadTheStore) {
  TestControl control;
  PropertyBag bag;
  ASSERT_TRUE(control.Save(bag, true));
  EXPECT_EQ(NamesOf(bag),
            (std::vector<std::string>{"_Version", "_ExtentX", "_ExtentY", "_StockProps", "Enabled", "Limit", "Title"}));
  // The major version sits in the high word and the minor in the low one, so 0x00020007 is 2.7.
  EXPECT_EQ(bag.Read("_Version"), Variant(std::int32_t{0x00020007}));
  // At 96 pixels per inch, 32 * 2540 / 96 = 846.67, which has to be rounded to 847 and not cut to
  // 846.
  EXPECT_EQ(bag.Read("_ExtentX"), Variant(std::int32_t{847}));  // 32 pixels in hundredths of a millimetre
  EXPECT_EQ(bag.Read("_ExtentY"), Variant(std::int32_t{847}));
  EXPECT_EQ(bag.Read("_StockProps"), Variant(std::int32_t{0}));
}

TEST(ControlPersistenceTest, SavedControlReloadsThroughTheTextStore) {
  TestControl original;
  original.enabled = true;
  original.limit = 3;
  // The text store holds one entry per line, so a line break inside a value must be encoded on
  // saving and restored on loading.
  original.title = "two\nlines";
  PropertyBag saved;
  ASSERT_TRUE(original.Save(saved, true));

  const PropertyBagText text = LoadPropertyBagText(SavePropertyBagText(saved));
  ASSERT_TRUE(text.bag.has_value());
  TestControl reloaded;
  reloaded.Load(*text.bag);
  EXPECT_TRUE(reloaded.enabled);
  EXPECT_EQ(reloaded.limit, 3);
  EXPECT_EQ(reloaded.title, "two\nlines");
  EXPECT_EQ(reloaded.storedVersion, kTestVersion);
}

TEST(ControlPersistenceTest, MissingOrUnreadableEntriesLoadTheirDefaults) {
  struct LoadCase {
    const char* store;
    bool enabled;
    std::int16_t limit;
    const char* title;
  };
  // An entry of another type is converted first, and the default applies only if that fails. So I2
  // 1 loads as true and I4 5 as the text "5", while 70000 exceeds the 32767 that a 16-bit limit
  // can hold and gives 10.
  const LoadCase cases[] = {
      {"", false, 10, "untitled"},
      {"Enabled=BOOL:TRUE\n", true, 10, "untitled"},
      {"Limit=BSTR:12\n", false, 12, "untitled"},      // stored as text, loaded as a number
      {"Limit=BSTR:twelve\n", false, 10, "untitled"},  // no number: the default
      {"Limit=I4:70000\n", false, 10, "untitled"},     // too large: the default
      {"Enabled=I2:1\nTitle=I4:5\n", true, 10, "5"},
  };
  for (const LoadCase& c : cases) {
    const PropertyBagText text = LoadPropertyBagText(c.store);
    ASSERT_TRUE(text.bag.has_value()) << c.store;
    TestControl control;
    // Every field starts with a value other than the expected one, so a match proves that Load
    // wrote it, defaults included.
    control.enabled = !c.enabled;
    control.limit = 99;
    control.title = "before";
    control.Load(*text.bag);
    EXPECT_EQ(control.enabled, c.enabled) << c.store;
    EXPECT_EQ(control.limit, c.limit) << c.store;
    EXPECT_EQ(control.title, c.title) << c.store;
  }
}

TEST(ControlPersistenceTest, ControlSeesTheStoredVersion) {
  PropertyBag bag;
  ASSERT_TRUE(bag.Write("_Version", Variant(std::int32_t{0x00010002})));
  TestControl control;
  control.Load(bag);
  // 0x00010002 splits into 1 and 2. The control sees the version of the stored data, not its own,
  // and can adapt its loading to older data.
  EXPECT_EQ(control.storedVersion, MakeVersion(1, 2));

  PropertyBag saved;
  ASSERT_TRUE(control.Save(saved, true));
  EXPECT_EQ(saved.Read("_Version"), Variant(static_cast<std::int32_t>(kTestVersion)));  // saving writes our own
}

TEST(ControlPersistenceTest, ResetRestoresEveryDefault) {
  TestControl control;
  control.enabled = true;
  control.limit = 4;
  control.title = "x";
  control.InitNew();
  EXPECT_FALSE(control.enabled);
  EXPECT_EQ(control.limit, 10);
  EXPECT_EQ(control.title, "untitled");
  // A new control has no stored data, so it counts as written by the current version.
  EXPECT_EQ(control.storedVersion, kTestVersion);
}

TEST(ControlModifiedFlagTest, AcceptedWritesSetItAndPersistenceClearsIt) {
  TestControl control;
  EXPECT_FALSE(control.IsModified());

  const Variant on[] = {Variant(true)};
  // Member 21 is the Enabled property. The three null pointers show that a caller may decline the
  // result, the error details and the argument index.
  ASSERT_EQ(control.Invoke(21, kInvokePropertyPut, on, nullptr, nullptr, nullptr), kOk);
  EXPECT_TRUE(control.IsModified());

  PropertyBag bag;
  ASSERT_TRUE(control.Save(bag, false));
  EXPECT_TRUE(control.IsModified());  // a copy was saved, the document was not
  // The second argument tells Save whether to clear the flag: true when the document itself was
  // saved, false for a copy.
  ASSERT_TRUE(control.Save(bag, true));
  EXPECT_FALSE(control.IsModified());

  // The put is repeated here and before InitNew because the step before left the flag clear, and
  // clearing it again would prove nothing.
  ASSERT_EQ(control.Invoke(21, kInvokePropertyPut, on, nullptr, nullptr, nullptr), kOk);
  control.Load(bag);
  EXPECT_FALSE(control.IsModified());

  ASSERT_EQ(control.Invoke(21, kInvokePropertyPut, on, nullptr, nullptr, nullptr), kOk);
  control.InitNew();
  EXPECT_FALSE(control.IsModified());
}

class RecordingSink : public Dispatchable {
 public:
  HResult GetIDsOfNames(std::string_view, DispId&) override { return kDispUnknownName; }
  HResult Invoke(DispId id, std::uint16_t, std::span<const Variant> args, Variant*, ExcepInfo*,
                 std::uint32_t*) override {
    // Event ids accumulate, while the arguments are kept for the latest event only.
    events.push_back(id);
    lastArgs.assign(args.begin(), args.end());
    return kOk;
  }
  std::vector<DispId> events;
  std::vector<Variant> lastArgs;
};

TEST(ControlEventsTest, MemberFiresToTheControlsSinks) {
  TestControl control;
  auto sink = std::make_shared<RecordingSink>();
  std::uint32_t cookie = 0;
  ASSERT_EQ(control.Events().Advise(sink, cookie), kOk);

  const Variant on[] = {Variant(std::int16_t{1})};
  ASSERT_EQ(control.Invoke(21, kInvokePropertyPut, on, nullptr, nullptr, nullptr), kOk);
  EXPECT_EQ(sink->events, std::vector<DispId>{testing::kChangedEvent});
  // The put sent I2 1, but the event carries true: it is fired with the value after conversion,
  // preceded by the property's name.
  EXPECT_EQ(sink->lastArgs, (std::vector<Variant>{Variant("Enabled"), Variant(true)}));

  ASSERT_EQ(control.Events().Unadvise(cookie), kOk);
  ASSERT_EQ(control.Invoke(21, kInvokePropertyPut, on, nullptr, nullptr, nullptr), kOk);
  // The put still succeeds with no sink connected; the count stays at the one event from before
  // Unadvise.
  EXPECT_EQ(sink->events.size(), 1u);
}

// A control that takes any size up to 5000 HIMETRIC.
class ResizableControl : public TestControl {
 protected:
  // This hook has an upper bound only, so a width of zero would pass it.
  bool OnSetExtent(const Extent& proposed) override { return proposed.cx <= 5000 && proposed.cy <= 5000; }
};

TEST(ControlExtentTest, ControlDecidesOnEveryNewSize) {
  TestControl fixed;
  // TestControl's own hook refuses, which SetExtent reports as kFail while the old extent stays in
  // force.
  EXPECT_EQ(fixed.SetExtent({2000, 1000}), kFail);
  EXPECT_EQ(fixed.GetExtent(), ExtentFromPixels(32, 32));

  ResizableControl resizable;
  EXPECT_EQ(resizable.SetExtent({2000, 1000}), kOk);
  EXPECT_EQ(resizable.GetExtent(), (Extent{2000, 1000}));
}

TEST(ControlExtentTest, StoredExtentIsAProposal) {
  // The checks inside use EXPECT because a lambda that returns a value cannot contain ASSERT,
  // which returns without one.
  const auto loadExtent = [](ControlBase& control, std::int32_t cx, std::int32_t cy) {
    PropertyBag bag;
    EXPECT_TRUE(bag.Write("_ExtentX", Variant(cx)));
    EXPECT_TRUE(bag.Write("_ExtentY", Variant(cy)));
    control.Load(bag);
    return control.GetExtent();
  };
  TestControl fixed;
  EXPECT_EQ(loadExtent(fixed, 2000, 1000), ExtentFromPixels(32, 32));

  ResizableControl resizable;
  EXPECT_EQ(loadExtent(resizable, 2000, 1000), (Extent{2000, 1000}));
  // 9000 exceeds the 5000 limit. The extent falls back to the current one, not to the default.
  EXPECT_EQ(loadExtent(resizable, 9000, 1000), (Extent{2000, 1000}));  // refused: unchanged
  // OnSetExtent would accept 0 x 1000, so a size with an empty side has to be dropped before the
  // hook can approve it.
  EXPECT_EQ(loadExtent(resizable, 0, 1000), (Extent{2000, 1000}));     // no size at all: ignored
  // InitNew brings back the default size, undoing the extent loaded earlier.
  resizable.InitNew();
  EXPECT_EQ(resizable.GetExtent(), ExtentFromPixels(32, 32));
}

TEST(ControlSiteTest, WindowFollowsTheAmbientUserMode) {
  struct SiteCase {
    const char* what;
    std::shared_ptr<ClientSite> site;
    bool expectWindow;
  };
  // Only an explicit answer of design mode suppresses the window. A silent host and a missing site
  // both count as run mode.
  const SiteCase cases[] = {
      {"run mode", std::make_shared<FakeSite>(true), true},
      {"design mode", std::make_shared<FakeSite>(false), false},
      {"host does not answer", std::make_shared<FakeSite>(std::nullopt), true},
      {"no site", nullptr, true},
  };
  for (const SiteCase& c : cases) {
    TestControl control;
    control.SetClientSite(c.site);
    EXPECT_EQ(control.GetClientSite(), c.site) << c.what;
    EXPECT_EQ(control.ControlWindow() != nullptr, c.expectWindow) << c.what;
  }
}

TEST(ControlSiteTest, DesignModeWindowLivesWhileActiveInPlace) {
  TestControl control;
  control.SetClientSite(std::make_shared<FakeSite>(false));
  ASSERT_EQ(control.ControlWindow(), nullptr);

  control.ActivateInPlace();
  EXPECT_TRUE(control.IsInPlaceActive());
  ASSERT_NE(control.ControlWindow(), nullptr);
  // The message is left unpumped on purpose. It marks this window, so its appearance in discarded
  // shows that the window was destroyed; comparing pointers would not, as a new window may get the
  // old address.
  ASSERT_TRUE(control.ControlWindow()->Post(kNoteMessage, 0, 1));

  // Entering run mode while active: deactivated and activated again, with a window of its own.
  control.RecreateControlWindow();
  EXPECT_TRUE(control.IsInPlaceActive());
  ASSERT_NE(control.ControlWindow(), nullptr);
  EXPECT_EQ(control.discarded, std::vector<std::intptr_t>{1});

  control.DeactivateInPlace();
  EXPECT_FALSE(control.IsInPlaceActive());
  // In design mode the window belongs to the activation, so it goes when that ends.
  EXPECT_EQ(control.ControlWindow(), nullptr);
}

TEST(ControlSiteTest, WindowMessagesReachTheControl) {
  TestControl control;
  control.SetClientSite(std::make_shared<FakeSite>(true));
  platform::MessageWindow* window = control.ControlWindow();
  ASSERT_NE(window, nullptr);

  // Send runs the handler before it returns and hands back its answer, here 41 + 1.
  EXPECT_EQ(window->Send(kNoteMessage, 0, 41), 42);
  ASSERT_TRUE(window->Post(kNoteMessage, 0, 7));
  EXPECT_EQ(control.notes, std::vector<std::intptr_t>{41});  // posted: not before the pump
  // The pump returns the number of messages it delivered.
  EXPECT_EQ(platform::PumpMessages(0), 1);
  EXPECT_EQ(control.notes, (std::vector<std::intptr_t>{41, 7}));
}

TEST(ControlSiteTest, NewSiteInRunModeReplacesTheWindow) {
  TestControl control;
  control.SetClientSite(std::make_shared<FakeSite>(true));
  ASSERT_TRUE(control.ControlWindow()->Post(kNoteMessage, 0, 5));
  control.SetClientSite(std::make_shared<FakeSite>(true));
  // The old window went with its undelivered message, which the control was told about.
  EXPECT_EQ(control.discarded, std::vector<std::intptr_t>{5});
  // The discarded message must not reach the new window as well, so the pump finds nothing to
  // deliver.
  EXPECT_EQ(platform::PumpMessages(0), 0);
  ASSERT_NE(control.ControlWindow(), nullptr);
}

}  // namespace
}  // namespace pelorin::automation

/*
 * Backs the automation tests with a control simple enough that its results can be predicted. Calls
 * by id go through the table from DispatchMap to plain members, some of which throw or return an
 * AutomationError on purpose. The overrides record what the base class hands them, such as the
 * stored version and the note messages, in public fields that a test can read afterwards.
 */
#include "test_control.h"

#include <stdexcept>

namespace pelorin::automation::testing {

TestControl::TestControl() : TableDispatch(kTestVersion, ExtentFromPixels(32, 32)) {}

// Done here rather than left to a base destructor: while this body runs, virtual calls still reach
// this class, and notes and discarded still exist.
TestControl::~TestControl() { DestroyControlWindow(); }

const DispatchTable<TestControl>& TestControl::DispatchMap() {
  static const DispatchTable<TestControl> table = [] {
    DispatchTable<TestControl> t("TEST.TestCtrl.1", "Test.chm");
    t.Method(1, "Add", &TestControl::Add, Params{"A", "B"}, "Adds two numbers.")
        .Method(2, "Widen", &TestControl::Widen, Params{"Value"}, "Gives its argument back.")
        .Method(3, "Describe", &TestControl::Describe, Params{"Text", "Loud"}, "Describes.")
        .Method(4, "IsSquare", &TestControl::IsSquare, Params{"Shape"}, "Tests a shape.")
        .Method(5, "GetShape", &TestControl::GetShape, "Gives the shape.")
        .Method(6, "Touch", &TestControl::Touch, "Counts a touch.")
        .Method(7, "Append", &TestControl::Append, Params{"Text"}, "Appends to the caller's text.", Visibility::Hidden)
        .Method(8, "HoldObject", &TestControl::HoldObject, Params{"Object"}, "Keeps an object.")
        .Method(9, "Throws", &TestControl::Throws, "Fails with an exception.")
        .Method(10, "Fail", &TestControl::Fail, "Runs out of memory.")
        .Method(11, "Raise", &TestControl::Raise, Params{"Which"}, "Raises an error.")
        .Property(20, "Limit", &TestControl::GetLimit, &TestControl::SetLimit, "Returns/Sets the limit.")
        .Property(21, "Enabled", &TestControl::GetEnabled, &TestControl::SetEnabled, "Returns/Sets enabled.")
        .ReadOnlyProperty(22, "Title", &TestControl::GetTitle, "Returns the title.");
    return t;
  }();
  return table;
}

std::string TestControl::Throws() const { throw std::runtime_error("disk on fire"); }

std::int16_t TestControl::Fail() const { throw std::bad_alloc(); }

Outcome<std::int32_t> TestControl::Raise(std::int32_t which) const {
  if (which == 0) return which;
  // The number shows up in three places: 380 gives the code ControlError(380), the text "Error
  // 380." and the help context 380.
  return AutomationError{ControlError(static_cast<std::uint16_t>(which)), "Error " + std::to_string(which) + ".",
                         static_cast<std::uint32_t>(which), {}};
}

Outcome<void> TestControl::SetLimit(std::int16_t value) {
  // Checked before anything changes, so a refused 0 or 28 leaves both the limit and the modified
  // flag alone.
  if (value < 1 || value > 27) return AutomationError{kCtlInvalidPropertyValue, "Limit must be 1 - 27.", 0, {}};
  limit = value;
  SetModifiedFlag();
  return {};
}

void TestControl::OnSetClientSite() {
  bool userMode = false;
  // A host that gives no answer counts as running; the window is left out just when the host
  // answers false.
  if (!AmbientUserMode(userMode) || userMode) RecreateControlWindow();
}

// A fixed-size control, as an invisible one is.
bool TestControl::OnSetExtent(const Extent&) { return false; }

void TestControl::DoPropExchange(PropertyExchange& px) {
  storedVersion = px.StoredVersion();
  // The defaults repeat the member initialisers in the header, so the two have to be changed
  // together.
  px.Bool("Enabled", enabled, false);
  px.Short("Limit", limit, 10);
  px.String("Title", title, "untitled");
}

std::intptr_t TestControl::WindowProc(std::uint32_t message, std::uintptr_t, std::intptr_t lParam) {
  if (message != kNoteMessage) return 0;
  notes.push_back(lParam);
  // Adding one lets a sender tell a handled note from the 0 given for other messages: 41 comes
  // back as 42.
  return lParam + 1;
}

void TestControl::OnDiscardedMessage(std::uint32_t message, std::uintptr_t, std::intptr_t lParam) {
  if (message == kNoteMessage) discarded.push_back(lParam);
}

}  // namespace pelorin::automation::testing

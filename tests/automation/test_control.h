// A small control built the way the product's control is: a dispatch table over its members,
// a window made when the host gives it a site, a few persisted properties and one event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "automation/control_base.h"
#include "automation/table_dispatch.h"

namespace pelorin::automation::testing {

inline constexpr std::uint32_t kTestVersion = MakeVersion(2, 7);
inline constexpr DispId kChangedEvent = 1;
inline constexpr std::uint32_t kNoteMessage = 1200;

class TestControl : public TableDispatch<TestControl, ControlBase> {
 public:
  enum Shape : std::int32_t { kCircle = 0, kSquare = 1 };

  TestControl();
  ~TestControl() override;

  static const DispatchTable<TestControl>& DispatchMap();

  // Methods.
  std::int16_t Add(std::int16_t a, std::int16_t b) const { return static_cast<std::int16_t>(a + b); }
  std::int32_t Widen(std::int32_t value) const { return value; }
  std::string Describe(const std::string& text, bool loud) const { return loud ? text + "!" : text; }
  bool IsSquare(Shape shape) const { return shape == kSquare; }
  Shape GetShape() const { return kSquare; }
  void Touch() { ++touches; }
  void Append(std::string& text) { text += "+tail"; }
  bool HoldObject(DispatchPtr object) {
    held = std::move(object);
    return held != nullptr;
  }
  std::string Throws() const;
  std::int16_t Fail() const;
  // Raises control error `which` with `which` as its help context; 0 succeeds.
  Outcome<std::int32_t> Raise(std::int32_t which) const;

  // Properties.
  std::int16_t GetLimit() const { return limit; }
  Outcome<void> SetLimit(std::int16_t value);
  bool GetEnabled() const { return enabled; }
  void SetEnabled(bool value) {
    enabled = value;
    SetModifiedFlag();
    Events().Fire(kChangedEvent, {Variant("Enabled"), Variant(value)});
  }
  std::string GetTitle() const { return title; }

  // Exposed for the tests.
  using ControlBase::ControlWindow;
  using ControlBase::RecreateControlWindow;

  std::int16_t limit = 10;
  bool enabled = false;
  std::string title = "untitled";
  std::uint32_t storedVersion = 0;
  int touches = 0;
  DispatchPtr held;
  std::vector<std::intptr_t> notes;      // lParams the window received
  std::vector<std::intptr_t> discarded;  // lParams of posts it never received

 protected:
  void OnSetClientSite() override;
  bool OnSetExtent(const Extent& proposed) override;
  void DoPropExchange(PropertyExchange& px) override;
  std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void OnDiscardedMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
};

}  // namespace pelorin::automation::testing

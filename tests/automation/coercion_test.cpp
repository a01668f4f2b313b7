/*
 * Pins what ChangeType returns and stores for plain values, objects and references. A table of
 * CoercionCase rows takes the plain values through one loop, and two smaller tests check that an
 * object keeps its identity, using NullObject, and that a reference is read through. Failed
 * comparisons print their variants with the PrintTo from automation_printers.h.
 */
#include "automation/coercion.h"

#include <gtest/gtest.h>

#include <string>

#include "automation_printers.h"
#include "automation/dispatchable.h"

namespace pelorin::automation {
namespace {

struct CoercionCase {
  Variant from;
  VarType to;
  HResult expectedStatus;
  Variant expected;  // when the conversion succeeds
};

// An object that knows no names and answers no call, so it has no value to offer a conversion that
// asks for one.
class NullObject : public Dispatchable {
 public:
  HResult GetIDsOfNames(std::string_view, DispId&) override { return kDispUnknownName; }
  HResult Invoke(DispId, std::uint16_t, std::span<const Variant>, Variant*, ExcepInfo*, std::uint32_t*) override {
    return kDispMemberNotFound;
  }
};

TEST(ChangeTypeTest, FollowsAutomationConversions) {
  const std::int16_t i2max = 32767;
  const std::int16_t i2min = -32768;
  // The rows fix the less obvious rules. Halves in text round to the even neighbour (2.5 gives 2,
  // 3.5 gives 4), other fractions to the nearest (-2.7 gives -3). True is -1 both as a number and
  // as text. Digits out of range are an overflow, while malformed text is a type mismatch. Empty
  // becomes 0, false, empty text or a null object, but Null is refused.
  const CoercionCase cases[] = {
      // to I2
      {Variant(std::int32_t{12}), VarType::I2, kOk, Variant(std::int16_t{12})},
      {Variant(std::int32_t{32767}), VarType::I2, kOk, Variant(i2max)},
      {Variant(std::int32_t{-32768}), VarType::I2, kOk, Variant(i2min)},
      {Variant(std::int32_t{32768}), VarType::I2, kDispOverflow, {}},
      {Variant(std::int32_t{-32769}), VarType::I2, kDispOverflow, {}},
      {Variant(true), VarType::I2, kOk, Variant(std::int16_t{-1})},
      {Variant(false), VarType::I2, kOk, Variant(std::int16_t{0})},
      {Variant(), VarType::I2, kOk, Variant(std::int16_t{0})},
      {Variant("12"), VarType::I2, kOk, Variant(std::int16_t{12})},
      {Variant("  -7 "), VarType::I2, kOk, Variant(std::int16_t{-7})},
      {Variant("+3"), VarType::I2, kOk, Variant(std::int16_t{3})},
      {Variant("2.5"), VarType::I2, kOk, Variant(std::int16_t{2})},
      {Variant("3.5"), VarType::I2, kOk, Variant(std::int16_t{4})},
      {Variant("2.51"), VarType::I2, kOk, Variant(std::int16_t{3})},
      {Variant("-2.7"), VarType::I2, kOk, Variant(std::int16_t{-3})},
      {Variant(".4"), VarType::I2, kOk, Variant(std::int16_t{0})},
      {Variant("40000"), VarType::I2, kDispOverflow, {}},
      {Variant("99999999999999999999"), VarType::I2, kDispOverflow, {}},
      {Variant("12abc"), VarType::I2, kDispTypeMismatch, {}},
      {Variant(""), VarType::I2, kDispTypeMismatch, {}},
      {Variant("-"), VarType::I2, kDispTypeMismatch, {}},
      {Variant("1 2"), VarType::I2, kDispTypeMismatch, {}},
      {Variant::Null(), VarType::I2, kDispTypeMismatch, {}},
      {Variant::Error(kFail), VarType::I2, kDispTypeMismatch, {}},
      {Variant(DispatchPtr()), VarType::I2, kDispTypeMismatch, {}},
      // to I4
      {Variant(std::int16_t{-5}), VarType::I4, kOk, Variant(std::int32_t{-5})},
      {Variant("2147483647"), VarType::I4, kOk, Variant(std::int32_t{2147483647})},
      {Variant("2147483648"), VarType::I4, kDispOverflow, {}},
      {Variant(true), VarType::I4, kOk, Variant(std::int32_t{-1})},
      // to BOOL
      {Variant(std::int16_t{0}), VarType::Bool, kOk, Variant(false)},
      {Variant(std::int16_t{2}), VarType::Bool, kOk, Variant(true)},
      {Variant(std::int32_t{-1}), VarType::Bool, kOk, Variant(true)},
      {Variant("True"), VarType::Bool, kOk, Variant(true)},
      {Variant(" FALSE "), VarType::Bool, kOk, Variant(false)},
      {Variant("0"), VarType::Bool, kOk, Variant(false)},
      {Variant("-1"), VarType::Bool, kOk, Variant(true)},
      {Variant("yes"), VarType::Bool, kDispTypeMismatch, {}},
      {Variant(), VarType::Bool, kOk, Variant(false)},
      {Variant::Null(), VarType::Bool, kDispTypeMismatch, {}},
      // to BSTR
      {Variant(std::int16_t{-12}), VarType::Bstr, kOk, Variant("-12")},
      {Variant(std::int32_t{450000}), VarType::Bstr, kOk, Variant("450000")},
      {Variant(true), VarType::Bstr, kOk, Variant("-1")},
      {Variant(false), VarType::Bstr, kOk, Variant("0")},
      {Variant(), VarType::Bstr, kOk, Variant("")},
      {Variant::Null(), VarType::Bstr, kDispTypeMismatch, {}},
      // to an object
      {Variant(), VarType::Dispatch, kOk, Variant(DispatchPtr())},
      {Variant(std::int32_t{0}), VarType::Dispatch, kDispTypeMismatch, {}},
      {Variant("x"), VarType::Dispatch, kDispTypeMismatch, {}},
  };
  for (const CoercionCase& c : cases) {
    // A marker that no successful row expects, so a result left untouched can be told from one
    // that was written.
    Variant result(std::int32_t{999});
    const HResult hr = ChangeType(c.from, c.to, result);
    // EXPECT rather than ASSERT, so one bad row does not hide those after it; the message names
    // the row, since all of them share this line.
    EXPECT_EQ(hr, c.expectedStatus) << ::testing::PrintToString(c.from) << " to " << static_cast<int>(c.to);
    // A failed conversion must leave the result as it was: 32768 to I2 overflows, and the marker
    // 999 stays.
    EXPECT_EQ(result, Succeeded(c.expectedStatus) ? c.expected : Variant(std::int32_t{999}))
        << ::testing::PrintToString(c.from) << " to " << static_cast<int>(c.to);
  }
}

TEST(ChangeTypeTest, ObjectsConvertOnlyToObjects) {
  const DispatchPtr object = std::make_shared<NullObject>();
  Variant result;
  // Ends the test on failure, since the next line reads the result as an object.
  ASSERT_EQ(ChangeType(Variant(object), VarType::Dispatch, result), kOk);
  EXPECT_EQ(result.AsDispatch(), object);
  // The table tries only a null object as a source; this shows that a live one is refused as text.
  EXPECT_EQ(ChangeType(Variant(object), VarType::Bstr, result), kDispTypeMismatch);
}

TEST(ChangeTypeTest, ReadsThroughReferences) {
  Variant variable("27");
  Variant result;
  // The source refers to `variable`, so its text has to be fetched before it can be parsed as 27.
  ASSERT_EQ(ChangeType(Variant::Ref(variable), VarType::I2, result), kOk);
  EXPECT_EQ(result, Variant(std::int16_t{27}));
  // The result must hold a value of its own, not pass the source's reference on.
  EXPECT_FALSE(result.IsRef());
}

}  // namespace
}  // namespace pelorin::automation

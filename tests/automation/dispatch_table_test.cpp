/*
 * Tests the dispatch table behind TestControl: a name is resolved to an id, and Invoke then finds
 * the member, checks the invoke kind and argument count, converts the arguments, calls the C++
 * method and converts its result back. The fixture sends calls through Invoke with marked output
 * variables, so a test can tell what was written from what was left alone. Further tests cover
 * errors raised by members, by-reference and object arguments, the descriptions the table gives of
 * its members, and the refusal of clashing entries.
 */
#include "automation/dispatch_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation_printers.h"
#include "test_control.h"

namespace pelorin::automation {
namespace {

using testing::TestControl;

constexpr std::uint16_t kGet = kInvokePropertyGet;
constexpr std::uint16_t kPut = kInvokePropertyPut;
constexpr std::uint16_t kCall = kInvokeMethod;
// What a script sends for `x = obj.Member`.
constexpr std::uint16_t kCallOrGet = kInvokeMethod | kInvokePropertyGet;

// These two fix the integer width in the Variant, so a case states exactly which type is sent or
// expected.
Variant I2(std::int16_t v) { return Variant(v); }
Variant I4(std::int32_t v) { return Variant(v); }

class DispatchTableTest : public ::testing::Test {
 protected:
  // The outputs get marker values before every call: a text no member returns, and an index beyond
  // any argument used here. A marker still in place afterwards means that Invoke did not write
  // that output.
  HResult Call(DispId id, std::uint16_t kind, std::vector<Variant> args) {
    result = Variant("untouched");
    excep = ExcepInfo{};
    argError = 0xFFFF;
    return control.Invoke(id, kind, args, &result, &excep, &argError);
  }

  // The test framework builds a new fixture for each test, so the control starts with its
  // defaults: limit 10, title "untitled", not enabled.
  TestControl control;
  Variant result;
  ExcepInfo excep;
  std::uint32_t argError = 0;
};

TEST_F(DispatchTableTest, NamesResolveWithoutRegardToCase) {
  const std::pair<const char*, DispId> cases[] = {
      {"Add", 1}, {"add", 1}, {"ADD", 1}, {"getSHAPE", 5}, {"limit", 20}, {"Title", 22}, {"append", 7},
  };
  for (const auto& [name, expected] : cases) {
    // Starts at 0 so that the expected id must have been written by the call.
    DispId id = 0;
    EXPECT_EQ(control.GetIDsOfNames(name, id), kOk) << name;
    EXPECT_EQ(id, expected) << name;
  }
}

TEST_F(DispatchTableTest, UnknownNameAnswersDispIdUnknown) {
  // Matching ignores case but nothing else: a prefix, a trailing space or an extra letter makes a
  // different name.
  for (const char* name : {"Ad", "Add ", "", "Limits"}) {
    DispId id = 0;
    EXPECT_EQ(control.GetIDsOfNames(name, id), kDispUnknownName) << name;
    EXPECT_EQ(id, kDispIdUnknown) << name;
  }
}

TEST_F(DispatchTableTest, CallsReachTheirMembersWithConvertedArguments) {
  struct CallCase {
    DispId id;
    std::uint16_t kind;
    std::vector<Variant> args;
    Variant expected;
  };
  // Arguments are listed left to right, as a script writes them, not reversed as in the native
  // IDispatch array. A method also answers a plain get: there true converts to -1, and -1 + 1 = 0.
  // For member 3 the number 1 becomes true and adds the "!", while 12 becomes the text "12".
  const CallCase cases[] = {
      {1, kCall, {I2(2), I2(3)}, I2(5)},
      {1, kCallOrGet, {I4(2), Variant("40")}, I2(42)},  // a script's I4 literal and a text number
      {1, kGet, {Variant(true), I2(1)}, I2(0)},         // TRUE is -1
      {2, kCall, {I2(-7)}, I4(-7)},
      {3, kCall, {Variant("rip"), I4(1)}, Variant("rip!")},
      {3, kCall, {I4(12), Variant("False")}, Variant("12")},
      {4, kCall, {I4(TestControl::kSquare)}, Variant(true)},  // an enumeration travels as I4
      {5, kCallOrGet, {}, I4(TestControl::kSquare)},
      {6, kCall, {}, Variant()},  // no result: EMPTY
      {20, kCallOrGet, {}, I2(10)},
      {22, kGet, {}, Variant("untitled")},
  };
  for (const CallCase& c : cases) {
    EXPECT_EQ(Call(c.id, c.kind, c.args), kOk) << "dispid " << c.id;
    EXPECT_EQ(result, c.expected) << "dispid " << c.id;
  }
  EXPECT_EQ(control.touches, 1);
}

TEST_F(DispatchTableTest, PropertyPutStoresTheConvertedValue) {
  ASSERT_EQ(Call(20, kPut, {Variant("12")}), kOk);
  EXPECT_EQ(control.limit, 12);
  // Any nonzero number converts to true, so 5 enables the control.
  ASSERT_EQ(Call(21, kPut, {I4(5)}), kOk);
  EXPECT_TRUE(control.enabled);
}

TEST_F(DispatchTableTest, StandardFailuresLeaveTheControlAlone) {
  struct FailureCase {
    const char* what;
    DispId id;
    std::uint16_t kind;
    std::vector<Variant> args;
    HResult expected;
    std::uint32_t expectedArgError;  // 0xFFFF: not set
  };
  // The argument index counts from 0 at the left and is set only when one particular argument is
  // to blame: in {1, 40000} the second exceeds 32767, so it is 1. A wrong member, kind or count
  // leaves the marker. Missing has its own error, apart from a value that cannot be converted.
  const FailureCase cases[] = {
      {"unknown dispid", 99, kCall, {}, kDispMemberNotFound, 0xFFFF},
      {"no invoke kind", 1, 0, {I2(1), I2(2)}, kDispMemberNotFound, 0xFFFF},
      {"too few arguments", 1, kCall, {I2(1)}, kDispBadParamCount, 0xFFFF},
      {"too many arguments", 1, kCall, {I2(1), I2(2), I2(3)}, kDispBadParamCount, 0xFFFF},
      {"text that is no number", 1, kCall, {Variant("x"), I2(2)}, kDispTypeMismatch, 0},
      {"null argument", 1, kCall, {I2(1), Variant::Null()}, kDispTypeMismatch, 1},
      {"number too large for I2", 1, kCall, {I2(1), I4(40000)}, kDispOverflow, 1},
      {"argument left out", 1, kCall, {Variant::Missing(), I2(2)}, kDispParamNotOptional, 0},
      {"object for a number", 4, kCall, {Variant(DispatchPtr())}, kDispTypeMismatch, 0},
      {"put to a method", 1, kPut, {I2(1)}, kDispMemberNotFound, 0xFFFF},
      {"put to a read-only property", 22, kPut, {Variant("new")}, kDispMemberNotFound, 0xFFFF},
      {"put-ref to a number property", 20, kInvokePropertyPutRef, {I2(5)}, kDispMemberNotFound, 0xFFFF},
      {"get with an argument", 20, kGet, {I2(1)}, kDispBadParamCount, 0xFFFF},
      {"put without a value", 20, kPut, {}, kDispBadParamCount, 0xFFFF},
      {"put of an unconvertible value", 20, kPut, {Variant("many")}, kDispTypeMismatch, 0},
      {"put of an overflowing value", 20, kPut, {I4(70000)}, kDispOverflow, 0},
  };
  for (const FailureCase& c : cases) {
    EXPECT_EQ(Call(c.id, c.kind, c.args), c.expected) << c.what;
    EXPECT_EQ(argError, c.expectedArgError) << c.what;
    EXPECT_EQ(result, Variant("untouched")) << c.what;
  }
  // All cases ran against the same control, so one check here covers every refused put: the limit
  // is still the default and the flag was not set.
  EXPECT_EQ(control.limit, 10);
  EXPECT_FALSE(control.IsModified());
}

TEST_F(DispatchTableTest, RaisedErrorReachesTheHostWithItsDetails) {
  // 28 converts without trouble to I2, so this refusal comes from the member itself, not from the
  // conversion. Such errors return kDispException, with the details in ExcepInfo.
  ASSERT_EQ(Call(20, kPut, {I2(28)}), kDispException);
  EXPECT_EQ(excep.code, MakeHResult(0x800A017Cu));
  EXPECT_EQ(excep.description, "Limit must be 1 - 27.");
  EXPECT_EQ(excep.source, "TEST.TestCtrl.1");
  EXPECT_EQ(excep.helpContext, 0u);
  EXPECT_EQ(excep.helpFile, "");  // no help context, no help file
  EXPECT_EQ(control.limit, 10);
  // The setter raised its error before storing anything, so the control does not count as changed.
  EXPECT_FALSE(control.IsModified());

  // Member 11 raises the error whose number it is given. The number 42 serves for the code, the
  // text and the help context; with 0 it returns normally.
  ASSERT_EQ(Call(11, kCall, {I4(42)}), kDispException);
  EXPECT_EQ(excep.code, ControlError(42));
  EXPECT_EQ(excep.description, "Error 42.");
  EXPECT_EQ(excep.helpContext, 42u);
  EXPECT_EQ(excep.helpFile, "Test.chm");

  ASSERT_EQ(Call(11, kCall, {I4(0)}), kOk);
  EXPECT_EQ(result, I4(0));
}

TEST_F(DispatchTableTest, RaisedErrorWithoutExcepInfoStillFails) {
  const Variant args[] = {I4(7)};
  // Without an ExcepInfo the details are lost, but the return value must still report the failure.
  EXPECT_EQ(control.Invoke(11, kCall, args, nullptr, nullptr, nullptr), kDispException);
}

TEST_F(DispatchTableTest, ExceptionsStopAtTheInterface) {
  ASSERT_EQ(Call(9, kCall, {}), kDispException);
  // A C++ exception must not cross the interface. It is caught and turned into kFail, with its
  // message as the description.
  EXPECT_EQ(excep.code, kFail);
  EXPECT_EQ(excep.description, "disk on fire");
  // Running out of memory has its own return value and is not reported as kDispException.
  EXPECT_EQ(Call(10, kCall, {}), kOutOfMemory);
}

TEST_F(DispatchTableTest, ByReferenceArgumentIsWrittenBack) {
  Variant text("head");
  // The helper copies its argument list, but a copied reference still points at text. That
  // variable must therefore outlive the call.
  ASSERT_EQ(Call(7, kCall, {Variant::Ref(text)}), kOk);
  EXPECT_EQ(text, Variant("head+tail"));

  // A reference to a reference still reaches the caller's variable.
  Variant holder = Variant::Ref(text);
  ASSERT_EQ(Call(7, kCall, {Variant::Ref(holder)}), kOk);
  EXPECT_EQ(text, Variant("head+tail+tail"));

  // A value passed directly is the handler's own copy.
  const Variant literal("lit");
  // A by-reference parameter also accepts a plain value; there is then no variable to write back
  // to.
  ASSERT_EQ(Call(7, kCall, {literal}), kOk);
  EXPECT_EQ(literal, Variant("lit"));
}

TEST_F(DispatchTableTest, ObjectArgumentIsPassedOn) {
  const DispatchPtr object = std::make_shared<TestControl>();
  ASSERT_EQ(Call(8, kCall, {Variant(object)}), kOk);
  EXPECT_EQ(result, Variant(true));
  EXPECT_EQ(control.held, object);
  // Empty reaches an object parameter as a null pointer and is no type mismatch, so the member
  // itself has to handle null.
  ASSERT_EQ(Call(8, kCall, {Variant()}), kOk);  // a script's Nothing or Empty
  EXPECT_EQ(result, Variant(false));
}

TEST_F(DispatchTableTest, TableDescribesDeclaredTypes) {
  const auto& members = TestControl::DispatchMap().Members();
  // Returns a copy of the entry. The id must exist in the table, because the search result is
  // dereferenced without a check.
  const auto find = [&](DispId id) { return *std::ranges::find(members, id, &MemberInfo::id); };

  const MemberInfo add = find(1);
  EXPECT_EQ(add.kind, MemberKind::Method);
  // Types are derived from the C++ signature: a 16-bit integer shows up as I2, a method without a
  // result as Empty, an enumeration as I4.
  EXPECT_EQ(add.type, VarType::I2);
  ASSERT_EQ(add.params.size(), 2u);
  EXPECT_EQ(add.params[1].name, "B");
  EXPECT_EQ(add.help, "Adds two numbers.");

  const MemberInfo append = find(7);
  EXPECT_EQ(append.visibility, Visibility::Hidden);
  EXPECT_EQ(append.type, VarType::Empty);
  EXPECT_TRUE(append.params[0].byRef);
  EXPECT_FALSE(find(3).params[0].byRef);  // const std::string& is an input

  EXPECT_EQ(find(4).params[0].type, VarType::I4);
  EXPECT_EQ(find(8).params[0].type, VarType::Dispatch);
  EXPECT_TRUE(find(20).writable);
  EXPECT_EQ(find(20).kind, MemberKind::Property);
  // A property declared without a setter is not writable, which is why a put to member 22 fails
  // with kDispMemberNotFound.
  EXPECT_FALSE(find(22).writable);
}

// A table needs only member functions to point to, so a bare struct is enough. Two methods let
// each clash below differ in everything but the part that collides.
struct Plain {
  std::int16_t One() const { return 1; }
  std::int16_t Two() const { return 2; }
};

TEST(DispatchTableBuildTest, ClashingIdentifiersOrNamesAreRefused) {
  DispatchTable<Plain> sameId("x");
  sameId.Method(1, "One", &Plain::One, "");
  EXPECT_THROW(sameId.Method(1, "Two", &Plain::Two, ""), std::logic_error);

  DispatchTable<Plain> sameName("x");
  sameName.Method(1, "One", &Plain::One, "");
  // Names are looked up without regard to case, so "One" and "ONE" would be ambiguous. The table
  // refuses the second while it is being built, not at the first call.
  EXPECT_THROW(sameName.Method(2, "ONE", &Plain::Two, ""), std::logic_error);
}

}  // namespace
}  // namespace pelorin::automation

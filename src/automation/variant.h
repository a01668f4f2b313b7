// The automation value: the few VARIANT types that travel through our dispatch interfaces.
// The COM server converts a real VARIANT to and from this, so the VarType numbers are the real ones.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "automation/hresult.h"

namespace pelorin::automation {

class Dispatchable;
// An object reference. Shared ownership stands in for COM reference counting.
using DispatchPtr = std::shared_ptr<Dispatchable>;

enum class VarType : std::uint16_t {
  Empty = 0,
  Null = 1,
  I2 = 2,
  I4 = 3,
  Bstr = 8,
  Dispatch = 9,
  Error = 10,
  Bool = 11,
};

// VARIANT_BOOL values as hosts see them: TRUE is all bits set.
inline constexpr std::int16_t kVariantTrue = -1;
inline constexpr std::int16_t kVariantFalse = 0;

class Variant {
 public:
  Variant() = default;
  Variant(std::int16_t value) : value_(value) {}
  Variant(std::int32_t value) : value_(value) {}
  // Only a real bool: a stray pointer must not become TRUE.
  template <class B>
    requires std::same_as<B, bool>
  Variant(B value) : value_(value) {}
  // BSTR, held as a narrow string in the system's code page.
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(const char* value) : value_(std::string(value)) {}
  Variant(DispatchPtr object) : value_(std::move(object)) {}

  static Variant Null();
  // VT_ERROR carrying an SCODE.
  static Variant Error(HResult code);
  // What a host passes for an argument it left out: VT_ERROR with DISP_E_PARAMNOTFOUND.
  static Variant Missing();
  // A by-reference argument (VT_BYREF | VT_VARIANT): the callee reads and may write the
  // caller's variable. The target must outlive the call.
  static Variant Ref(Variant& target);

  // The type of the value itself; a reference reports its target's type.
  VarType Type() const;
  bool IsRef() const;
  bool IsMissing() const;
  // The referenced variable for a reference, else this variant.
  const Variant& Deref() const;
  Variant& RefTarget() const;

  // Accessors for a variant known to hold that type (after coercion); others are a programming error.
  std::int16_t AsI2() const;
  std::int32_t AsI4() const;
  bool AsBool() const;
  std::int16_t AsVariantBool() const { return AsBool() ? kVariantTrue : kVariantFalse; }
  const std::string& AsBstr() const;
  const DispatchPtr& AsDispatch() const;
  HResult AsError() const;

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  struct NullValue {
    friend bool operator==(NullValue, NullValue) = default;
  };
  struct ErrorValue {
    HResult code;
    friend bool operator==(ErrorValue, ErrorValue) = default;
  };
  using Value = std::variant<std::monostate, NullValue, std::int16_t, std::int32_t, bool, std::string, DispatchPtr,
                             ErrorValue, Variant*>;

  explicit Variant(Value value) : value_(std::move(value)) {}

  Value value_;
};

}  // namespace pelorin::automation

/*
 * Makes the special automation values and reads variants, whether they hold a value or point at
 * the caller's variable. The accessors and IsMissing() go through Deref() first, so a by-reference
 * argument reads like the value behind it. IsRef() and RefTarget() look at the variant itself,
 * which is how a callee finds where to write.
 */
#include "automation/variant.h"

namespace pelorin::automation {

Variant Variant::Null() { return Variant(Value(NullValue{})); }

Variant Variant::Error(HResult code) { return Variant(Value(ErrorValue{code})); }

Variant Variant::Missing() { return Error(kDispParamNotFound); }

// A reference to a reference points at the final variable, as VT_BYREF | VT_VARIANT must.
Variant Variant::Ref(Variant& target) { return Variant(Value(target.IsRef() ? &target.RefTarget() : &target)); }

bool Variant::IsRef() const { return std::holds_alternative<Variant*>(value_); }

bool Variant::IsMissing() const {
  const auto* error = std::get_if<ErrorValue>(&Deref().value_);
  return error != nullptr && error->code == kDispParamNotFound;
}

const Variant& Variant::Deref() const { return IsRef() ? *std::get<Variant*>(value_) : *this; }

// Only for a variant whose IsRef() is true; on others std::get throws std::bad_variant_access. The
// result is writable though the method is const, since the variant holds just a pointer to it.
Variant& Variant::RefTarget() const { return *std::get<Variant*>(value_); }

VarType Variant::Type() const {
  struct Classify {
    VarType operator()(std::monostate) const { return VarType::Empty; }
    VarType operator()(NullValue) const { return VarType::Null; }
    VarType operator()(std::int16_t) const { return VarType::I2; }
    VarType operator()(std::int32_t) const { return VarType::I4; }
    VarType operator()(bool) const { return VarType::Bool; }
    VarType operator()(const std::string&) const { return VarType::Bstr; }
    VarType operator()(const DispatchPtr&) const { return VarType::Dispatch; }
    VarType operator()(ErrorValue) const { return VarType::Error; }
    VarType operator()(Variant* target) const { return target->Type(); }
  };
  return std::visit(Classify{}, value_);
}

// None of these accessors converts: AsI4() on an I2 holding 5 throws std::bad_variant_access, so
// coerce first.
std::int16_t Variant::AsI2() const { return std::get<std::int16_t>(Deref().value_); }
std::int32_t Variant::AsI4() const { return std::get<std::int32_t>(Deref().value_); }
bool Variant::AsBool() const { return std::get<bool>(Deref().value_); }
const std::string& Variant::AsBstr() const { return std::get<std::string>(Deref().value_); }
const DispatchPtr& Variant::AsDispatch() const { return std::get<DispatchPtr>(Deref().value_); }
HResult Variant::AsError() const { return std::get<ErrorValue>(Deref().value_).code; }

}  // namespace pelorin::automation

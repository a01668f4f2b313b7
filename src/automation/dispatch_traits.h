// How C++ parameter and result types of a handler map to automation types.
//   std::int16_t  I2        std::int32_t, enumerations  I4        bool  BOOL
//   std::string   BSTR      DispatchPtr                 object    void  no result
// A parameter taken as a non-const reference is declared by reference; what the handler leaves
// in it goes back to the caller's variable. A result may be wrapped in Outcome<> to raise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

#include "automation/automation_error.h"
#include "automation/variant.h"

namespace pelorin::automation {

template <class V>
struct ValueTraits;

template <>
struct ValueTraits<std::int16_t> {
  static constexpr VarType kType = VarType::I2;
  static std::int16_t From(const Variant& v) { return v.AsI2(); }
};

template <>
struct ValueTraits<std::int32_t> {
  static constexpr VarType kType = VarType::I4;
  static std::int32_t From(const Variant& v) { return v.AsI4(); }
};

template <>
struct ValueTraits<bool> {
  static constexpr VarType kType = VarType::Bool;
  static bool From(const Variant& v) { return v.AsBool(); }
};

template <>
struct ValueTraits<std::string> {
  static constexpr VarType kType = VarType::Bstr;
  static std::string From(const Variant& v) { return v.AsBstr(); }
};

template <>
struct ValueTraits<DispatchPtr> {
  static constexpr VarType kType = VarType::Dispatch;
  static DispatchPtr From(const Variant& v) { return v.AsDispatch(); }
};

// Type-library enumerations travel as I4.
template <class E>
  requires std::is_enum_v<E>
struct ValueTraits<E> {
  static constexpr VarType kType = VarType::I4;
  static E From(const Variant& v) { return static_cast<E>(v.AsI4()); }
};

template <class V>
Variant ToVariant(V value) {
  if constexpr (std::is_enum_v<V>) {
    return Variant(static_cast<std::int32_t>(value));
  } else {
    return Variant(std::move(value));
  }
}

template <class A>
struct ArgTraits {
  using Value = std::remove_cvref_t<A>;
  static constexpr VarType kType = ValueTraits<Value>::kType;
  static constexpr bool kByRef = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
};

template <class R>
struct ResultTraits {
  static constexpr VarType kType = ValueTraits<R>::kType;
  template <class Call>
  static Outcome<Variant> Run(Call&& call) {
    return ToVariant(call());
  }
};

template <>
struct ResultTraits<void> {
  static constexpr VarType kType = VarType::Empty;
  template <class Call>
  static Outcome<Variant> Run(Call&& call) {
    call();
    return Variant();
  }
};

template <class R>
struct ResultTraits<Outcome<R>> {
  static constexpr VarType kType = ResultTraits<R>::kType;
  template <class Call>
  static Outcome<Variant> Run(Call&& call) {
    Outcome<R> outcome = call();
    if (!outcome.HasValue()) return outcome.Error();
    if constexpr (std::is_void_v<R>) {
      return Variant();
    } else {
      return ToVariant(std::move(outcome.Value()));
    }
  }
};

// The pieces of a pointer to member function.
template <class F>
struct MemberFunction;

template <class C, class R, class... A>
struct MemberFunction<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  using Args = std::tuple<A...>;
  static constexpr std::size_t kArity = sizeof...(A);
};

template <class C, class R, class... A>
struct MemberFunction<R (C::*)(A...) const> : MemberFunction<R (C::*)(A...)> {};

}  // namespace pelorin::automation

// The single description of a dispatch interface: every method and property with its identifier,
// name, parameter and result types, help string and visibility, bound to the member functions of
// the class that implements it. Invoke and GetIDsOfNames answer from it, and a type library or an
// interface definition is checked against it.
//
//   static const DispatchTable<MyCtrl>& DispatchMap() {
//     static const DispatchTable<MyCtrl> table = [] {
//       DispatchTable<MyCtrl> t("MY.MyCtrl.1");
//       t.Method(15, "GetCount", &MyCtrl::GetCount, "Get the count.")
//        .Method(11, "GetName", &MyCtrl::GetName, Params{"Index"}, "Get a name.")
//        .Property(5, "Size", &MyCtrl::GetSize, &MyCtrl::SetSize, "Returns/Sets the size.");
//       return t;
//     }();
//     return table;
//   }
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "automation/dispatch_core.h"
#include "automation/dispatch_traits.h"

namespace pelorin::automation {

// Parameter names, one per parameter of the bound function: Params{"Track", "FileName"}.
template <std::size_t N>
struct Params {
  // These are views, and Method copies them into the member's description, so the text need only
  // last until that call returns.
  std::array<std::string_view, N> names;
};
template <class... S>
Params(S...) -> Params<sizeof...(S)>;

// Adds to DispatchCore the part that knows the class T: handlers that unpack variants, call a
// member function and pack its result. The table holds no object, so one table can serve every
// instance of T.
template <class T>
class DispatchTable {
 public:
  explicit DispatchTable(std::string source, std::string helpFile = {})
      : core_(std::move(source), std::move(helpFile)) {}

  // Types come from the function's signature and only the names from the caller, so the
  // description cannot drift from the code. The return value is the table itself, for chaining.
  template <class F, std::size_t N>
  DispatchTable& Method(DispId id, std::string name, F fn, Params<N> params, std::string help,
                        Visibility visibility = Visibility::Shown) {
    static_assert(MemberFunction<F>::kArity == N, "one name per parameter");
    MemberInfo info = Describe(fn);
    for (std::size_t i = 0; i < N; ++i) info.params[i].name = std::string(params.names[i]);
    info.id = id;
    info.name = std::move(name);
    info.help = std::move(help);
    info.visibility = visibility;
    return Add(std::move(info), {Bind(fn), {}});
  }

  // For functions without parameters. One that has parameters fails to compile here, because no
  // names are given for them.
  template <class F>
  DispatchTable& Method(DispId id, std::string name, F fn, std::string help, Visibility visibility = Visibility::Shown) {
    return Method(id, std::move(name), fn, Params<0>{}, std::move(help), visibility);
  }

  template <class G, class S>
  DispatchTable& Property(DispId id, std::string name, G getter, S setter, std::string help,
                          Visibility visibility = Visibility::Shown) {
    static_assert(MemberFunction<G>::kArity == 0, "a property getter takes nothing");
    static_assert(MemberFunction<S>::kArity == 1, "a property setter takes the value");
    using Value = std::tuple_element_t<0, typename MemberFunction<S>::Args>;
    // The comparison is between automation types and not C++ types, so getter and setter may
    // differ in C++ as long as both map to the same VarType.
    static_assert(ResultTraits<typename MemberFunction<G>::Result>::kType == ArgTraits<Value>::kType,
                  "getter and setter disagree on the property's type");
    MemberInfo info = DescribeProperty(id, std::move(name), getter, std::move(help), visibility);
    // ChooseAccessor lets a put through only when this is set, so it must go together with the
    // setter bound in the next line.
    info.writable = true;
    return Add(std::move(info), {Bind(getter), Bind(setter)});
  }

  template <class G>
  DispatchTable& ReadOnlyProperty(DispId id, std::string name, G getter, std::string help,
                                  Visibility visibility = Visibility::Shown) {
    static_assert(MemberFunction<G>::kArity == 0, "a property getter takes nothing");
    // No put handler is bound; a put is refused in Prepare as long as the member is not marked
    // writable.
    return Add(DescribeProperty(id, std::move(name), getter, std::move(help), visibility), {Bind(getter), {}});
  }

  const std::vector<MemberInfo>& Members() const { return core_.Members(); }

  HResult GetIDsOfNames(std::string_view name, DispId& id) const { return core_.GetIDsOfNames(name, id); }

  HResult Invoke(T& object, DispId id, std::uint16_t kind, std::span<const Variant> args, Variant* result,
                 ExcepInfo* excepInfo, std::uint32_t* argError) const {
    // A fresh PreparedCall for each call keeps the converted arguments separate when a handler
    // invokes the same table again.
    PreparedCall call;
    const HResult hr = core_.Prepare(id, kind, args, call, argError);
    if (Failed(hr)) return hr;
    const Handlers& handlers = handlers_[call.member];
    // Methods and property reads share the first handler, so Call and Get need no distinction
    // here.
    const Handler& handler = call.accessor == Accessor::Put ? handlers.put : handlers.call;
    // The handler gets the converted copies, while the original args go along so that Run can
    // write changed by-reference values back to the caller.
    return core_.Run(
        call, [&](std::span<Variant> coerced) { return handler(object, coerced); }, args, result, excepInfo);
  }

 private:
  using Handler = std::function<Outcome<Variant>(T&, std::span<Variant>)>;
  struct Handlers {
    Handler call;  // the method, or the property's getter
    // Empty for methods and read-only properties.
    Handler put;
  };

  DispatchTable& Add(MemberInfo info, Handlers handlers) {
    // This comes first because it throws on a clash. The handlers are then not added either, and
    // both lists keep the same length.
    core_.Add(std::move(info));
    handlers_.push_back(std::move(handlers));
    return *this;
  }

  template <class G>
  static MemberInfo DescribeProperty(DispId id, std::string name, G getter, std::string help, Visibility visibility) {
    // The property's type is the getter's result type, and its parameter list is empty because
    // callers have checked that the getter takes nothing.
    MemberInfo info = Describe(getter);
    info.id = id;
    info.name = std::move(name);
    info.kind = MemberKind::Property;
    info.help = std::move(help);
    info.visibility = visibility;
    return info;
  }

  // Only the type of the pointer matters, and its value is never used. C may be T or a base of T,
  // so inherited functions can be bound. The names stay empty here and Method fills them in.
  template <class C, class R, class... A>
  static MemberInfo Describe(R (C::*)(A...)) {
    static_assert(std::is_base_of_v<C, T>, "the handler must be a member of the table's class");
    MemberInfo info;
    info.type = ResultTraits<R>::kType;
    info.params = {ParamInfo{{}, ArgTraits<A>::kType, ArgTraits<A>::kByRef}...};
    return info;
  }
  template <class C, class R, class... A>
  static MemberInfo Describe(R (C::*)(A...) const) {
    // The null pointer only selects the overload above, so const and non-const functions are
    // described by the same code.
    return Describe(static_cast<R (C::*)(A...)>(nullptr));
  }

  // The two overloads exist to take R and the parameter types out of either kind of signature; the
  // pointer itself goes on unchanged.
  template <class C, class R, class... A>
  static Handler Bind(R (C::*fn)(A...)) {
    return MakeHandler<R, A...>(fn);
  }
  template <class C, class R, class... A>
  static Handler Bind(R (C::*fn)(A...) const) {
    return MakeHandler<R, A...>(fn);
  }

  template <class R, class... A, class F>
  static Handler MakeHandler(F fn) {
    // Captures the function pointer by value and takes the object with each call, so the handler
    // depends on no particular instance.
    return [fn](T& object, std::span<Variant> args) {
      return CallWith<R, A...>(fn, object, args, std::index_sequence_for<A...>{});
    };
  }

  // The arguments arrive already converted to the declared types.
  template <class R, class... A, class F, std::size_t... I>
  static Outcome<Variant> CallWith(F fn, T& object, [[maybe_unused]] std::span<Variant> args,
                                   std::index_sequence<I...>) {
    [[maybe_unused]] std::tuple<typename ArgTraits<A>::Value...> values{
        ValueTraits<typename ArgTraits<A>::Value>::From(args[I])...};
    // By-reference parameters bind to the tuple's elements, so what the function assigns is found
    // in values afterwards.
    Outcome<Variant> outcome = ResultTraits<R>::Run([&]() -> R { return (object.*fn)(std::get<I>(values)...); });
    // Copies by-reference values back into the converted arguments, and must run after the call.
    // If the caller's variable held 5 and the function set 7, args[K] becomes 7, and Run sees the
    // difference from its earlier copy and updates the variable. By-value parameters are left out,
    // so a reference passed for one is never written. After a failed outcome the copy is made too,
    // but Run returns without using it.
    [[maybe_unused]] const auto writeBack = [&]<std::size_t K, class Arg>() {
      if constexpr (ArgTraits<Arg>::kByRef) args[K] = ToVariant(std::get<K>(values));
    };
    (writeBack.template operator()<I, A>(), ...);
    return outcome;
  }

  DispatchCore core_;
  // Entry i belongs to member i of core_, so both may grow only through Add.
  std::vector<Handlers> handlers_;
};

}  // namespace pelorin::automation

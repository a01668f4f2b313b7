// Makes a class a Dispatchable whose members are those of its static DispatchMap():
//   class MyCtrl : public TableDispatch<MyCtrl, ControlBase> { ... static const DispatchTable<MyCtrl>& DispatchMap(); };
#pragma once

#include "automation/dispatch_table.h"
#include "automation/dispatchable.h"

namespace pelorin::automation {

template <class Derived, class Base = Dispatchable>
class TableDispatch : public Base {
 public:
  using Base::Base;

  HResult GetIDsOfNames(std::string_view name, DispId& id) override {
    return Derived::DispatchMap().GetIDsOfNames(name, id);
  }

  HResult Invoke(DispId id, std::uint16_t kind, std::span<const Variant> args, Variant* result, ExcepInfo* excepInfo,
                 std::uint32_t* argError) override {
    return Derived::DispatchMap().Invoke(static_cast<Derived&>(*this), id, kind, args, result, excepInfo, argError);
  }
};

}  // namespace pelorin::automation

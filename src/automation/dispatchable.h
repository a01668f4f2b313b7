// The one interface through which hosts reach our objects: members found by name, then invoked
// by dispatch identifier with variant arguments. Controls, event sinks and a host's encoder are
// all Dispatchables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "automation/hresult.h"
#include "automation/variant.h"

namespace pelorin::automation {

using DispId = std::int32_t;

inline constexpr DispId kDispIdUnknown = -1;           // DISPID_UNKNOWN, the answer for an unknown name
inline constexpr DispId kDispIdAboutBox = -552;        // DISPID_ABOUTBOX

// The DISPATCH_ flags. Hosts combine them: a script reading `x = obj.Member` asks for
// Method | PropertyGet and lets the object decide which it has. So a method answers Method or
// PropertyGet, a property's reader the same, and a put reaches only a writable property
// (PutRef only one that holds an object).
enum InvokeKind : std::uint16_t {
  kInvokeMethod = 1,
  kInvokePropertyGet = 2,
  kInvokePropertyPut = 4,
  kInvokePropertyPutRef = 8,
};

// EXCEPINFO: what a host shows when an invocation ends in kDispException.
struct ExcepInfo {
  HResult code = kOk;  // the scode
  std::string source;
  std::string description;
  std::string helpFile;
  std::uint32_t helpContext = 0;
};

class Dispatchable {
 public:
  virtual ~Dispatchable() = default;

  // The member's identifier; kDispUnknownName (with id kDispIdUnknown) when there is none.
  virtual HResult GetIDsOfNames(std::string_view name, DispId& id) = 0;

  // Arguments are in the order in which they are declared (COM's rgvarg holds them reversed;
  // the COM server turns them round), the value of a property put being the only one.
  // result, excepInfo and argError may be null. On kDispException excepInfo describes the error;
  // on a failure that concerns one argument, argError is its index in args.
  virtual HResult Invoke(DispId id, std::uint16_t kind, std::span<const Variant> args, Variant* result,
                         ExcepInfo* excepInfo, std::uint32_t* argError) = 0;
};

}  // namespace pelorin::automation

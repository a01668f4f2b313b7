// Readable gtest output for variants, so that a failed comparison shows the values.
#pragma once

#include <ostream>

#include "automation/variant.h"

namespace pelorin::automation {

// gtest finds this by argument-dependent lookup, so it has to stay in Variant's namespace.
inline void PrintTo(const Variant& v, std::ostream* os) {
  switch (v.Type()) {
    case VarType::Empty:
      *os << "EMPTY";
      break;
    case VarType::Null:
      *os << "NULL";
      break;
    case VarType::I2:
      *os << "I2:" << v.AsI2();
      break;
    case VarType::I4:
      *os << "I4:" << v.AsI4();
      break;
    case VarType::Bool:
      *os << "BOOL:" << (v.AsBool() ? "TRUE" : "FALSE");
      break;
    case VarType::Bstr:
      *os << "BSTR:\"" << v.AsBstr() << '"';
      break;
    // The object's address, enough to tell two objects apart.
    case VarType::Dispatch:
      *os << "DISPATCH:" << v.AsDispatch().get();
      break;
    // Back to decimal afterwards, because the base stays set on the stream that the caller goes on
    // using.
    case VarType::Error:
      *os << "ERROR:" << std::hex << v.AsError() << std::dec;
      break;
  }
  if (v.IsRef()) *os << " (by reference)";
}

}  // namespace pelorin::automation

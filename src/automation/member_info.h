// The declaration of one member of a dispatch interface, as a type library would describe it.
#pragma once

#include <string>
#include <vector>

#include "automation/dispatchable.h"
#include "automation/variant.h"

namespace pelorin::automation {

struct ParamInfo {
  std::string name;
  VarType type = VarType::Empty;
  bool byRef = false;  // the callee may write the caller's variable
};

enum class MemberKind { Method, Property };
enum class Visibility { Shown, Hidden };

struct MemberInfo {
  DispId id = 0;
  std::string name;
  MemberKind kind = MemberKind::Method;
  std::vector<ParamInfo> params;      // a method's parameters; none for a property
  VarType type = VarType::Empty;      // a method's result (Empty: none) or the property's type
  std::string help;
  Visibility visibility = Visibility::Shown;
  bool writable = false;              // properties: whether a put is accepted
};

}  // namespace pelorin::automation

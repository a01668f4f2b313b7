// This DLL as the system sees it: its instance handle and file, and how many of its COM objects
// are alive, which DllCanUnloadNow answers from.
#pragma once

#include <windows.h>

#include <string>

namespace pelorin::com {

void SetModuleInstance(HINSTANCE instance);
HINSTANCE ModuleInstance();
std::string ModulePathA();
std::wstring ModulePathW();

long ObjectsAlive();

// Held by every COM object the module hands out, for as long as it lives.
class ModuleHold {
 public:
  ModuleHold();
  ~ModuleHold();
  ModuleHold(const ModuleHold&) = delete;
  ModuleHold& operator=(const ModuleHold&) = delete;
};

}  // namespace pelorin::com

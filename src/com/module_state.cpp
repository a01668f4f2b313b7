#include "com/module_state.h"

#include <atomic>

namespace pelorin::com {
namespace {

struct State {
  HINSTANCE instance = nullptr;
  std::atomic<long> objects{0};
};

State& TheState() {
  static State state;
  return state;
}

}  // namespace

void SetModuleInstance(HINSTANCE instance) { TheState().instance = instance; }
HINSTANCE ModuleInstance() { return TheState().instance; }

std::string ModulePathA() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(ModuleInstance(), path, MAX_PATH);
  return length == 0 || length == MAX_PATH ? std::string() : std::string(path, length);
}

std::wstring ModulePathW() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(ModuleInstance(), path, MAX_PATH);
  return length == 0 || length == MAX_PATH ? std::wstring() : std::wstring(path, length);
}

long ObjectsAlive() { return TheState().objects; }

ModuleHold::ModuleHold() { ++TheState().objects; }
ModuleHold::~ModuleHold() { --TheState().objects; }

}  // namespace pelorin::com

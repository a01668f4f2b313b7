// The reference count of one of our COM objects, which also holds the module while it lives.
#pragma once

#include <windows.h>

#include <atomic>

#include "com/module_state.h"

namespace pelorin::com {

class RefCount {
 public:
  ULONG Add() { return ++count_; }
  // The object deletes itself when this reaches 0.
  ULONG Drop() { return --count_; }

 private:
  std::atomic<ULONG> count_{1};
  ModuleHold hold_;
};

}  // namespace pelorin::com

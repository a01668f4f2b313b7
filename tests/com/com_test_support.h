// What the COM suites share: the control's module loaded the way a container loads it, calls by
// name, and a reference count for the test's own COM objects.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <initializer_list>
#include <string>

#include "com/com_ptr.h"

namespace pelorin::testing {

// The pelorin.dll beside the test program.
std::wstring PelorinDllPath();

// The control's module, loaded for the life of the object, with its four exports.
class PelorinModule {
 public:
  PelorinModule();
  ~PelorinModule();
  PelorinModule(const PelorinModule&) = delete;
  PelorinModule& operator=(const PelorinModule&) = delete;

  HMODULE Handle() const { return module_; }
  HRESULT Register() const;
  HRESULT Unregister() const;
  HRESULT CanUnloadNow() const;
  // A new control through the module's class factory, as CoCreateInstance would make it.
  HRESULT Create(REFIID iid, void** object) const;

 private:
  HMODULE module_;
};

// COM initialised on the test's thread as a single-threaded apartment, for the test's length.
class Apartment {
 public:
  Apartment() { CoInitialize(nullptr); }
  ~Apartment() { CoUninitialize(); }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
};

// Calls a member by name with arguments in their declared order.
HRESULT CallByName(IDispatch& object, const wchar_t* name, WORD flags, std::initializer_list<VARIANT> args,
                   VARIANT* result = nullptr, EXCEPINFO* excepInfo = nullptr);

VARIANT I2(short value);
VARIANT I4(long value);
VARIANT Bool(bool value);
// The BSTR belongs to the VARIANT: clear it after the call.
VARIANT Text(const wchar_t* value);
VARIANT Object(IDispatch* value);

// The count of a test object that lives as long as its test, whatever the references say; the
// test compares counts to see what the control holds.
class TestRefCount {
 public:
  ULONG Add() { return ++count_; }
  ULONG Drop() { return --count_; }
  ULONG Count() const { return count_; }

 private:
  std::atomic<ULONG> count_{0};
};

// Pumps the thread's messages until the condition holds; waits for messages in between, so it
// relies on no time at all.
template <class Condition>
void PumpUntil(Condition done) {
  MSG message;
  while (!done()) {
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace pelorin::testing

// Win32 body of the synchronisation seam: critical sections, event objects, CreateThread.
#include <windows.h>

#include "platform/sync.h"

namespace pelorin::platform {

struct RecursiveLock::Impl {
  CRITICAL_SECTION section;
};

RecursiveLock::RecursiveLock() : impl_(std::make_unique<Impl>()) { InitializeCriticalSection(&impl_->section); }
RecursiveLock::~RecursiveLock() { DeleteCriticalSection(&impl_->section); }
void RecursiveLock::Lock() { EnterCriticalSection(&impl_->section); }
void RecursiveLock::Unlock() { LeaveCriticalSection(&impl_->section); }

struct ManualResetEvent::Impl {
  HANDLE event;
};

ManualResetEvent::ManualResetEvent(bool initiallySignalled) : impl_(std::make_unique<Impl>()) {
  impl_->event = CreateEventA(nullptr, TRUE, initiallySignalled ? TRUE : FALSE, nullptr);
}
ManualResetEvent::~ManualResetEvent() {
  if (impl_->event != nullptr) CloseHandle(impl_->event);
}
void ManualResetEvent::Set() { SetEvent(impl_->event); }
void ManualResetEvent::Reset() { ResetEvent(impl_->event); }
bool ManualResetEvent::Wait(std::uint32_t timeoutMs) {
  return WaitForSingleObject(impl_->event, timeoutMs == kWaitForever ? INFINITE : timeoutMs) == WAIT_OBJECT_0;
}
bool ManualResetEvent::IsSet() { return WaitForSingleObject(impl_->event, 0) == WAIT_OBJECT_0; }
std::uintptr_t ManualResetEvent::NativeHandle() { return reinterpret_cast<std::uintptr_t>(impl_->event); }
void ManualResetEvent::SignalNative(std::uintptr_t handle) {
  if (handle != 0) SetEvent(reinterpret_cast<HANDLE>(handle));
}

struct Thread::Impl {
  HANDLE thread = nullptr;
  DWORD id = 0;
  std::function<void()> body;
};

namespace {
DWORD WINAPI RunThreadBody(LPVOID parameter) {
  static_cast<std::function<void()>*>(parameter)->operator()();
  return 0;
}
}  // namespace

Thread::Thread() : impl_(std::make_unique<Impl>()) {}
Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body) {
  if (impl_->thread != nullptr) return false;
  impl_->body = std::move(body);
  impl_->thread = CreateThread(nullptr, 0, RunThreadBody, &impl_->body, 0, &impl_->id);
  return impl_->thread != nullptr;
}

void Thread::Join() {
  if (impl_->thread == nullptr || impl_->id == GetCurrentThreadId()) return;
  WaitForSingleObject(impl_->thread, INFINITE);
  CloseHandle(impl_->thread);
  impl_->thread = nullptr;
}

bool Thread::Joinable() const { return impl_->thread != nullptr; }

void SleepMs(std::uint32_t milliseconds) { Sleep(milliseconds); }

std::uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

}  // namespace pelorin::platform

// Locks, events, threads and the few process facts that the engine and transports need.
// Bodies: posix/sync_posix.cpp (std:: primitives), win32/sync_win32.cpp (critical sections, event objects).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace pelorin::platform {

inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

// Re-entrant by the owning thread, as a critical section is.
class RecursiveLock {
 public:
  RecursiveLock();
  ~RecursiveLock();
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  void Lock();
  void Unlock();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class LockGuard {
 public:
  explicit LockGuard(RecursiveLock& lock) : lock_(lock) { lock_.Lock(); }
  ~LockGuard() { lock_.Unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  RecursiveLock& lock_;
};

// Stays signalled until Reset, waking every waiter.
class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initiallySignalled = false);
  ~ManualResetEvent();
  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  void Set();
  void Reset();
  // True when the event was signalled within the time (milliseconds, or kWaitForever).
  bool Wait(std::uint32_t timeoutMs);
  bool IsSet();

  // The value that travels to a library which completes work by signalling an event
  // (the ASPI post-processing field): a Win32 HANDLE there, this object's address here.
  std::uintptr_t NativeHandle();
  // Signals the event behind a native handle, as such a library does.
  static void SignalNative(std::uintptr_t handle);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One thread of execution; joined at the latest by the destructor.
class Thread {
 public:
  Thread();
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // False when the system cannot create the thread; body is then not run.
  bool Start(std::function<void()> body);
  void Join();
  bool Joinable() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

void SleepMs(std::uint32_t milliseconds);
std::uint32_t CurrentThreadId();

}  // namespace pelorin::platform

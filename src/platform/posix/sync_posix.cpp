// POSIX body of the synchronisation seam: std:: primitives and Linux thread ids only.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sync.h"

namespace pelorin::platform {

struct RecursiveLock::Impl {
  std::recursive_mutex mutex;
};

RecursiveLock::RecursiveLock() : impl_(std::make_unique<Impl>()) {}
RecursiveLock::~RecursiveLock() = default;
void RecursiveLock::Lock() { impl_->mutex.lock(); }
void RecursiveLock::Unlock() { impl_->mutex.unlock(); }

// The flag, not the notification, carries the state: waiters test it under the mutex, so a Set
// that comes before the Wait is not lost and a spurious wake-up does not end the wait.
struct ManualResetEvent::Impl {
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
};

ManualResetEvent::ManualResetEvent(bool initiallySignalled) : impl_(std::make_unique<Impl>()) {
  impl_->signalled = initiallySignalled;
}
ManualResetEvent::~ManualResetEvent() = default;

void ManualResetEvent::Set() {
  std::lock_guard<std::mutex> hold(impl_->mutex);
  impl_->signalled = true;
  impl_->changed.notify_all();
}

// Nobody is notified, because waiters only ever wait for the flag to become true.
void ManualResetEvent::Reset() {
  std::lock_guard<std::mutex> hold(impl_->mutex);
  impl_->signalled = false;
}

bool ManualResetEvent::Wait(std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> hold(impl_->mutex);
  if (timeoutMs == kWaitForever) {
    impl_->changed.wait(hold, [this] { return impl_->signalled; });
    return true;
  }
  // Yields the flag's value when the time runs out, so a timeout of 0 just polls the event.
  return impl_->changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return impl_->signalled; });
}

bool ManualResetEvent::IsSet() {
  std::lock_guard<std::mutex> hold(impl_->mutex);
  return impl_->signalled;
}

// The value is this object's address, so it may be signalled only while the event exists.
std::uintptr_t ManualResetEvent::NativeHandle() { return reinterpret_cast<std::uintptr_t>(this); }

void ManualResetEvent::SignalNative(std::uintptr_t handle) {
  if (handle != 0) reinterpret_cast<ManualResetEvent*>(handle)->Set();
}

struct Thread::Impl {
  std::thread thread;
};

Thread::Thread() : impl_(std::make_unique<Impl>()) {}
Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body) {
  // A thread whose body has returned stays joinable until Join, so a second Start is refused until
  // then.
  if (impl_->thread.joinable()) return false;
  try {
    impl_->thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void Thread::Join() {
  // A thread cannot wait for its own end, so a call from the body itself does nothing, as does one
  // before Start.
  if (impl_->thread.joinable() && impl_->thread.get_id() != std::this_thread::get_id()) impl_->thread.join();
}

bool Thread::Joinable() const { return impl_->thread.joinable(); }

void SleepMs(std::uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// This is the kernel's thread id, which differs from the pthread handle.
std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(::syscall(SYS_gettid)); }

}  // namespace pelorin::platform

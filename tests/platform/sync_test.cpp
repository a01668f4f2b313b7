#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>

namespace pelorin::platform {
namespace {

TEST(ManualResetEvent, StaysSignalledUntilReset) {
  ManualResetEvent event;
  EXPECT_FALSE(event.Wait(0));
  EXPECT_FALSE(event.Wait(20));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(kWaitForever)) << "a manual-reset event wakes every later waiter";
  event.Reset();
  EXPECT_FALSE(event.IsSet());
  EXPECT_TRUE(ManualResetEvent(true).IsSet());
}

TEST(ManualResetEvent, NativeHandleSignalsTheSameEventFromAnotherThread) {
  ManualResetEvent event;
  const std::uintptr_t handle = event.NativeHandle();
  Thread library;
  ASSERT_TRUE(library.Start([handle] { ManualResetEvent::SignalNative(handle); }));
  EXPECT_TRUE(event.Wait(kWaitForever));
  library.Join();
}

TEST(RecursiveLock, OwnerReentersWhileOthersWait) {
  RecursiveLock lock;
  std::atomic<bool> otherEntered{false};
  Thread other;
  {
    LockGuard outer(lock);
    LockGuard inner(lock);
    ASSERT_TRUE(other.Start([&] {
      LockGuard hold(lock);
      otherEntered = true;
    }));
    SleepMs(20);
    EXPECT_FALSE(otherEntered.load());
  }
  other.Join();
  EXPECT_TRUE(otherEntered.load());
}

TEST(Thread, RunsTheBodyOnAThreadOfItsOwn) {
  std::uint32_t bodyThread = 0;
  Thread thread;
  EXPECT_FALSE(thread.Joinable());
  ASSERT_TRUE(thread.Start([&] { bodyThread = CurrentThreadId(); }));
  EXPECT_FALSE(thread.Start([] {})) << "one body per thread object";
  thread.Join();
  EXPECT_NE(bodyThread, 0u);
  EXPECT_NE(bodyThread, CurrentThreadId());
}

}  // namespace
}  // namespace pelorin::platform

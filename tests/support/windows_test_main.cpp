// The entry point of every Windows test program. Wine crashes a process (SIGSEGV, after every
// test passed) when the process ends while one of its threads is still being started: the
// termination signal reaches the new thread before Wine has given it its thread block. A test
// program starts threads right up to its end (GoogleTest starts a watcher thread for a thread's
// first use of its thread-local state, often while the last test finishes), so before the
// program returns it waits until every other thread of the process has been through its start,
// which the loader announces to this program's TLS callback.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Written by the TLS callback on whatever thread starts or ends, perhaps before main and after
// it: so nothing here needs a constructor, an allocation or the C runtime.
SRWLOCK startedLock = SRWLOCK_INIT;
constexpr int kMostThreads = 1024;
DWORD startedIds[kMostThreads];
int startedCount = 0;

bool IsStarted(DWORD id) {
  for (int i = 0; i < startedCount; ++i) {
    if (startedIds[i] == id) return true;
  }
  return false;
}

void NTAPI OnThreadAttachOrDetach(PVOID /*module*/, DWORD reason, PVOID /*reserved*/) {
  if (reason != DLL_THREAD_ATTACH && reason != DLL_THREAD_DETACH) return;
  const DWORD id = GetCurrentThreadId();
  AcquireSRWLockExclusive(&startedLock);
  if (reason == DLL_THREAD_ATTACH) {
    // More threads at once than this is a program we do not have; the wait then gives up.
    if (startedCount < kMostThreads) startedIds[startedCount++] = id;
  } else {
    for (int i = 0; i < startedCount; ++i) {
      if (startedIds[i] == id) {
        startedIds[i] = startedIds[--startedCount];
        break;
      }
    }
  }
  ReleaseSRWLockExclusive(&startedLock);
}

// True when every thread of this process but the calling one has come through its start.
bool NoThreadStillStarting() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return true;
  const DWORD process = GetCurrentProcessId();
  const DWORD self = GetCurrentThreadId();
  bool settled = true;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  AcquireSRWLockShared(&startedLock);
  for (BOOL more = Thread32First(snapshot, &entry); more && settled; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self) continue;
    settled = IsStarted(entry.th32ThreadID);
  }
  ReleaseSRWLockShared(&startedLock);
  CloseHandle(snapshot);
  return settled;
}

void WaitUntilNoThreadIsStarting() {
  // A thread that never announces itself (one made to skip the loader's notices) must not hold
  // the program for ever: after this long it ends as it would have without the wait.
  constexpr DWORD kLongestWaitMs = 10000;
  const DWORD begin = GetTickCount();
  while (!NoThreadStillStarting()) {
    if (GetTickCount() - begin > kLongestWaitMs) {
      std::fprintf(stderr, "a thread of this program was still starting when it ended\n");
      return;
    }
    Sleep(1);
  }
}

}  // namespace

// The loader calls the callbacks in this section for every thread that starts or ends.
extern "C" __attribute__((section(".CRT$XLP"), used)) const PIMAGE_TLS_CALLBACK pelorin_thread_notice =
    OnThreadAttachOrDetach;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  WaitUntilNoThreadIsStarting();
  return status;
}

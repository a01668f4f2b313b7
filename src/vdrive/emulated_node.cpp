#include "vdrive/emulated_node.h"

#include <fcntl.h>
#include <linux/kcmp.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "emulator/description/description_file.h"
#include "emulator/drive/virtual_drive.h"
#include "vdrive/drive_time.h"
#include "vdrive/environment.h"

namespace pelorin::vdrive::node {
namespace {

// Descriptors past this stay the system's: a program with this many files open is not one of ours.
constexpr int kMaxDescriptors = 1 << 16;

// Per descriptor, the inode of the memory file it was opened or copied from, 0 for none.
// Zero-initialised before any code runs, so the entry points may ask it from the first call on.
std::array<std::atomic<std::uint64_t>, kMaxDescriptors> marks{};
// No descriptor above this was ever marked: what a range of numbers given back has to look at.
std::atomic<int> highestMarked{-1};
// The device of the memory files (the kernel's internal shared-memory mount), from the first one.
std::atomic<std::uint64_t> memoryFileDevice{0};
// The process whose descriptor table the marks describe.
std::atomic<pid_t> owner{0};
std::atomic<bool> configured{false};
char nodePath[4096];
bool tracing = false;

// The drive and its clock live until the process ends: a thread of the program may still be
// in an ioctl while exit runs the destructors, so they are never destroyed.
struct Drive {
  std::shared_ptr<emulator::VirtualDrive> device;
  std::shared_ptr<DriveTimeClock> clock;
};
std::mutex driveMutex;
Drive* drive = nullptr;
bool driveFailed = false;

bool EndsWith(const std::string& text, const char* suffix) {
  const std::size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

std::shared_ptr<emulator::VirtualDrive> Build(const std::shared_ptr<DriveTimeClock>& clock, std::string& error) {
  const char* image = std::getenv(kImageVariable);
  if (image == nullptr || *image == '\0') {
    error = std::string(kImageVariable) + " names no disc";
    return nullptr;
  }
  const std::string spec = image;
  if (spec == "sample") return std::make_shared<emulator::VirtualDrive>(emulator::DiscImage::Sample(), emulator::DriveProfile{}, emulator::FaultPlan{}, clock);
  if (EndsWith(spec, ".cue")) {
    auto disc = emulator::DiscImage::FromCueSheet(spec, error);
    if (disc == nullptr) return nullptr;
    return std::make_shared<emulator::VirtualDrive>(std::move(disc), emulator::DriveProfile{}, emulator::FaultPlan{}, clock);
  }
  if (EndsWith(spec, ".json")) {
    auto description = emulator::LoadDescriptionFile(spec, error);
    if (!description) return nullptr;
    return std::make_shared<emulator::VirtualDrive>(std::move(description->disc), std::move(description->profile),
                                                    std::move(description->faults), clock);
  }
  error = "'" + spec + "': expected 'sample', a .cue sheet or a .json description file";
  return nullptr;
}

// Under driveMutex.
bool EnsureDrive() {
  if (drive != nullptr) return true;
  if (driveFailed) return false;
  const char* clockMode = std::getenv(kClockVariable);
  auto clock = std::make_shared<DriveTimeClock>(clockMode == nullptr || std::strcmp(clockMode, "count") != 0);
  std::string error;
  auto device = Build(clock, error);
  if (device == nullptr) {
    driveFailed = true;
    std::fprintf(stderr, "pelorin vdrive: %s: %s\n", nodePath, error.c_str());
    return false;
  }
  drive = new Drive{std::move(device), std::move(clock)};
  return true;
}

// The inode and device of what `fd` refers to, by the system call itself: the C library's
// functions would come back to the library's own entry points. errno is kept.
enum class Identity { kKnown, kUnknown, kUnanswered };
Identity Identify(int fd, std::uint64_t& inode, std::uint64_t& device) {
  const int saved = errno;
  struct statx info {};
  const long result = ::syscall(SYS_statx, fd, "", AT_EMPTY_PATH, STATX_INO, &info);
  const int error = errno;
  errno = saved;
  // A kernel without statx, or a sandbox that forbids it: the mark alone tells.
  if (result != 0) return error == ENOSYS || error == EPERM ? Identity::kUnanswered : Identity::kUnknown;
  inode = info.stx_ino;
  device = (std::uint64_t{info.stx_dev_major} << 32) | info.stx_dev_minor;
  return Identity::kKnown;
}

// Whether this process may change the marks. A child made by vfork or posix_spawn (or any clone
// that shares our memory) writes into the parent's table while its descriptors are its own
// copies: Python's subprocess closes every descriptor in such a child before exec. Marks left
// there are harmless, since IsEmulated checks what the descriptor refers to; marks cleared
// there would take the node from the parent.
bool MayChangeMarks() {
  const pid_t self = ::getpid();
  const pid_t recorded = owner.load(std::memory_order_acquire);
  if (self == recorded) return true;
  // A process forked without the C library's fork handlers: our memory is its own.
  if (::syscall(SYS_kcmp, self, recorded, KCMP_VM, 0, 0) > 0) {
    owner.store(self, std::memory_order_release);
    return true;
  }
  return false;
}

void StoreMark(int fd, std::uint64_t mark) {
  marks[static_cast<std::size_t>(fd)].store(mark, std::memory_order_release);
  if (mark == 0) return;
  int highest = highestMarked.load(std::memory_order_relaxed);
  while (fd > highest && !highestMarked.compare_exchange_weak(highest, fd, std::memory_order_acq_rel)) {
  }
}

void ForkedChild() { owner.store(::getpid(), std::memory_order_release); }

// The access mode and status flags `flags` asks for, on a descriptor of its own. A memory file is
// made read-write; opened again through /proc it takes the mode asked for, so that a stream
// fopen'ed "r" cannot write and F_GETFL says what the program asked. Without /proc the
// read-write file stays, with the status flags set on it.
constexpr int kKeptFlags = O_ACCMODE | O_APPEND | O_NONBLOCK;
void TakeFlags(int fd, int flags) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const long reopened = ::syscall(SYS_openat, AT_FDCWD, path, (flags & kKeptFlags) | O_CLOEXEC);
  if (reopened >= 0) {
    ::syscall(SYS_dup3, static_cast<int>(reopened), fd, flags & O_CLOEXEC);
    ::syscall(SYS_close, static_cast<int>(reopened));
  } else {
    ::syscall(SYS_fcntl, fd, F_SETFL, flags & (O_APPEND | O_NONBLOCK));
  }
}

}  // namespace

void Configure() {
  if (configured.load(std::memory_order_acquire)) return;
  const char* node = std::getenv(kNodeVariable);
  if (node != nullptr && node[0] == '/' && std::strlen(node) < sizeof nodePath) {
    std::strcpy(nodePath, node);
  }
  tracing = std::getenv(kTraceVariable) != nullptr;
  owner.store(::getpid(), std::memory_order_release);
  ::pthread_atfork(nullptr, nullptr, ForkedChild);
  configured.store(true, std::memory_order_release);
}

bool IsNode(const char* path) {
  if (path == nullptr || !configured.load(std::memory_order_acquire) || nodePath[0] == '\0') return false;
  return std::strcmp(path, nodePath) == 0;
}

const char* Path() { return nodePath; }

int Open(int flags) {
  if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
    errno = EEXIST;
    return -1;
  }
  {
    std::lock_guard<std::mutex> hold(driveMutex);
    if (!EnsureDrive()) {
      errno = ENXIO;
      return -1;
    }
  }
  const int fd = ::memfd_create("pelorin-vdrive", (flags & O_CLOEXEC) != 0 ? MFD_CLOEXEC : 0u);
  if (fd < 0) return -1;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;
  const Identity identity = Identify(fd, inode, device);
  if (fd >= kMaxDescriptors || identity == Identity::kUnknown) {
    ::syscall(SYS_close, fd);
    errno = EMFILE;
    return -1;
  }
  TakeFlags(fd, flags);
  if (identity == Identity::kUnanswered) inode = 1;
  memoryFileDevice.store(device, std::memory_order_release);
  // Set even in a child that shares our memory: the number was free in both tables.
  StoreMark(fd, inode);
  return fd;
}

bool IsEmulated(int fd) {
  if (fd < 0 || fd >= kMaxDescriptors) return false;
  const std::uint64_t mark = marks[static_cast<std::size_t>(fd)].load(std::memory_order_acquire);
  if (mark == 0) return false;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;
  switch (Identify(fd, inode, device)) {
    case Identity::kKnown:
      return inode == mark && device == memoryFileDevice.load(std::memory_order_acquire);
    case Identity::kUnanswered:
      return true;
    case Identity::kUnknown:
      break;
  }
  return false;
}

void CopyMark(int fd, int copy) {
  if (copy < 0 || copy >= kMaxDescriptors || copy == fd) return;
  const std::uint64_t mark = IsEmulated(fd) ? marks[static_cast<std::size_t>(fd)].load(std::memory_order_acquire) : 0;
  // Most copies are of ordinary files onto numbers never marked: nothing to write.
  if (mark == marks[static_cast<std::size_t>(copy)].load(std::memory_order_acquire)) return;
  if (MayChangeMarks()) StoreMark(copy, mark);
}

// A mark is taken away only where the caller's own table still has the node on the number: a
// thread that unshared its table, or a child that shares our memory, closes numbers that are
// still the node for the others.
void Unmark(int fd) {
  if (fd < 0 || fd >= kMaxDescriptors || marks[static_cast<std::size_t>(fd)].load(std::memory_order_acquire) == 0) return;
  if (IsEmulated(fd) && MayChangeMarks()) StoreMark(fd, 0);
}

void UnmarkRange(unsigned first, unsigned last) {
  const int highest = highestMarked.load(std::memory_order_acquire);
  if (highest < 0 || first > static_cast<unsigned>(highest)) return;
  const unsigned end = std::min(last, static_cast<unsigned>(highest));
  for (unsigned fd = first; fd <= end; ++fd) Unmark(static_cast<int>(fd));
}

void UnmarkIfGone(int fd) {
  if (fd < 0 || fd >= kMaxDescriptors || marks[static_cast<std::size_t>(fd)].load(std::memory_order_acquire) == 0) return;
  if (!IsEmulated(fd) && MayChangeMarks()) StoreMark(fd, 0);
}

IoctlResult Ioctl(unsigned long request, void* arg) {
  std::lock_guard<std::mutex> hold(driveMutex);
  if (!EnsureDrive()) return {-1, ENXIO};
  const std::size_t before = tracing ? drive->device->Log().Size() : 0;
  const IoctlResult result = NodeIoctl(*drive->device, request, arg);
  if (result.error == ENOTTY) Trace("ioctl", request);
  if (tracing) {
    // Each command block the call sent, with its outcome, as the drive logged it.
    const auto entries = drive->device->Log().Entries();
    for (std::size_t i = before; i < entries.size(); ++i) {
      const auto& entry = entries[i];
      char block[3 * 16 + 1] = {};
      for (std::size_t b = 0; b < entry.cdbLength && b < 16; ++b) std::snprintf(block + 3 * b, 4, "%02X ", entry.cdb[b]);
      std::fprintf(stderr, "pelorin vdrive: ioctl 0x%lx: %sstatus %u, %u of %u bytes, sense %s\n", request, block,
                   entry.status, entry.transferred, entry.dataLength, emulator::FormatSense(entry.sense).c_str());
    }
  }
  return result;
}

void Trace(const char* what, unsigned long request) {
  if (tracing) std::fprintf(stderr, "pelorin vdrive: %s: %s 0x%lx not emulated\n", nodePath, what, request);
}

void WriteReport() {
  const char* path = std::getenv(kReportVariable);
  if (path == nullptr || path[0] != '/') return;
  std::lock_guard<std::mutex> hold(driveMutex);
  if (drive == nullptr) return;
  const auto entries = drive->device->Log().Entries();
  std::size_t failed = 0;
  std::size_t reads = 0;
  std::size_t fromCache = 0;
  std::uint64_t readBytes = 0;
  for (const auto& entry : entries) {
    if (entry.status != 0) ++failed;
    const std::uint8_t op = entry.Opcode();
    if (op == 0xBE || op == 0x28 || op == 0xD4 || op == 0xD5 || op == 0xD8) {
      ++reads;
      readBytes += entry.transferred;
      if (entry.servedFromCache) ++fromCache;
    }
  }
  std::FILE* out = std::fopen(path, "a");
  if (out == nullptr) return;
  std::fprintf(out,
               "{\"pid\": %ld, \"program\": \"%s\", \"node\": \"%s\", \"drive_seconds\": %.6f, \"commands\": %zu, "
               "\"failed_commands\": %zu, \"reads\": %zu, \"reads_from_cache\": %zu, \"read_bytes\": %llu, \"tray\": \"%s\"}\n",
               static_cast<long>(::getpid()), program_invocation_short_name, nodePath,
               std::chrono::duration<double>(drive->clock->Spent()).count(), entries.size(), failed, reads, fromCache,
               static_cast<unsigned long long>(readBytes), drive->device->TrayOpen() ? "open" : "closed");
  std::fclose(out);
}

}  // namespace pelorin::vdrive::node

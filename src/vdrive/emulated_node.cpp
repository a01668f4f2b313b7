#include "vdrive/emulated_node.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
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

// Zero-initialised before any code runs, so the entry points may ask it from the first call on.
std::array<std::atomic<bool>, kMaxDescriptors> emulatedDescriptors{};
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

}  // namespace

void Configure() {
  if (configured.load(std::memory_order_acquire)) return;
  const char* node = std::getenv(kNodeVariable);
  if (node != nullptr && node[0] == '/' && std::strlen(node) < sizeof nodePath) {
    std::strcpy(nodePath, node);
  }
  tracing = std::getenv(kTraceVariable) != nullptr;
  configured.store(true, std::memory_order_release);
}

bool IsNode(const char* path) {
  if (path == nullptr || !configured.load(std::memory_order_acquire) || nodePath[0] == '\0') return false;
  return std::strcmp(path, nodePath) == 0;
}

const char* Path() { return nodePath; }

int Open(int flags) {
  {
    std::lock_guard<std::mutex> hold(driveMutex);
    if (!EnsureDrive()) {
      errno = ENXIO;
      return -1;
    }
  }
  const int fd = ::memfd_create("pelorin-vdrive", (flags & O_CLOEXEC) != 0 ? MFD_CLOEXEC : 0u);
  if (fd < 0) return -1;
  if (fd >= kMaxDescriptors) {
    ::close(fd);
    errno = EMFILE;
    return -1;
  }
  emulatedDescriptors[static_cast<std::size_t>(fd)].store(true, std::memory_order_release);
  return fd;
}

bool IsEmulated(int fd) {
  return fd >= 0 && fd < kMaxDescriptors && emulatedDescriptors[static_cast<std::size_t>(fd)].load(std::memory_order_acquire);
}

void Mark(int fd, bool emulated) {
  if (fd >= 0 && fd < kMaxDescriptors) emulatedDescriptors[static_cast<std::size_t>(fd)].store(emulated, std::memory_order_release);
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
               "\"failed_commands\": %zu, \"reads\": %zu, \"reads_from_cache\": %zu, \"read_bytes\": %llu}\n",
               static_cast<long>(::getpid()), program_invocation_short_name, nodePath,
               std::chrono::duration<double>(drive->clock->Spent()).count(), entries.size(), failed, reads, fromCache,
               static_cast<unsigned long long>(readBytes));
  std::fclose(out);
}

}  // namespace pelorin::vdrive::node

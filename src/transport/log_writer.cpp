#include "transport/log_writer.h"

namespace pelorin {

namespace {
constexpr std::uint32_t kBytesPerDumpLine = 9;
}  // namespace

bool LogWriter::Open(const std::string& path) {
  platform::LockGuard guard(lock_);
  file_.reset();
  // The system would stop reading the path at a NUL and truncate whatever file its beginning
  // names instead of the one the host asked for.
  if (path.find('\0') != std::string::npos) return false;
  // Text mode, so that the log reads as ordinary lines on Windows.
  file_.reset(std::fopen(path.c_str(), "w+t"));
  return file_ != nullptr;
}

void LogWriter::Close() {
  platform::LockGuard guard(lock_);
  file_.reset();
}

// Write errors are ignored: the log is a diagnostic aid and must never fail the operation it
// describes.

void LogWriter::WriteLine(const std::string& text) {
  platform::LockGuard guard(lock_);
  if (!file_) {
    return;
  }
  std::fprintf(file_.get(), "%s\n", text.c_str());
}

void LogWriter::WriteBytes(const std::string& title, std::span<const std::uint8_t> bytes) {
  platform::LockGuard guard(lock_);
  if (!file_) {
    return;
  }
  std::fprintf(file_.get(), "%s\n", title.c_str());
  std::uint32_t onLine = 0;
  for (const std::uint8_t byte : bytes) {
    std::fprintf(file_.get(), " 0x%x", static_cast<unsigned>(byte));
    if (++onLine == kBytesPerDumpLine) {
      std::fprintf(file_.get(), "\n");
      onLine = 0;
    }
  }
  std::fprintf(file_.get(), "\n");
}

void LogWriter::WriteUnsigned(const std::string& label, std::uint32_t value) {
  platform::LockGuard guard(lock_);
  if (!file_) {
    return;
  }
  std::fprintf(file_.get(), "%s  ", label.c_str());
  std::fprintf(file_.get(), "%u\n", static_cast<unsigned>(value));
}

}  // namespace pelorin

// The diagnostic log: a plain text file that drives and transports append lines, labelled
// numbers and hex dumps to. Nothing is written while no file is open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "platform/sync.h"

namespace pelorin {

// Ends every block that a writer puts into the log: 55 hyphens.
inline constexpr char kLogSeparatorLine[] = "-------------------------------------------------------";
static_assert(sizeof kLogSeparatorLine - 1 == 55);

class LogWriter {
 public:
  LogWriter() = default;
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Closes any open file first, so the previous log is complete on disk, then starts path empty.
  // False leaves the writer closed.
  bool Open(const std::string& path);
  void Close();

  void WriteLine(const std::string& text);
  // The title on a line of its own, then the bytes nine to a line.
  void WriteBytes(const std::string& title, std::span<const std::uint8_t> bytes);
  // The label, two blanks and the value in decimal.
  void WriteUnsigned(const std::string& label, std::uint32_t value);

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  // Held for a whole operation, so that one thread's line or dump is never split by another's.
  platform::RecursiveLock lock_;
  std::unique_ptr<std::FILE, FileCloser> file_;
};

}  // namespace pelorin

#include "cli/output.h"

#include <cstdio>
#include <string>

namespace pelorin::cli {

void WriteOut(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string Shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? ' ' : c;
  }
  return out;
}

namespace {

void WriteError(std::string_view message, bool keepLineBreaks) {
  // Messages quote what the user gave, and a file name may hold any byte but '/': control
  // characters are shown escaped, so that a failure stays one line and cannot drive a terminal.
  std::string line = "pelorin: ";
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n' && keepLineBreaks) {
      line += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

ExitStatus Fail(ExitStatus status, std::string_view message) {
  WriteError(message, false);
  return status;
}

void Warn(const std::string& message) { Fail(ExitStatus::Success, message); }

void Notice(std::string_view message) { WriteError(message, true); }

}  // namespace pelorin::cli

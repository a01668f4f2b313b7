#include "cli/output.h"

#include <cstdio>
#include <string>

namespace pelorin::cli {

void WriteOut(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

ExitStatus Fail(ExitStatus status, std::string_view message) {
  const std::string line = "pelorin: " + std::string(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return status;
}

}  // namespace pelorin::cli

#include "temp_dir.h"

#include <atomic>
#include <random>
#include <system_error>

namespace pelorin::testing {

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() /
            ("pelorin-engine-" + std::to_string(seed()) + "-" + std::to_string(counter++));
    if (std::filesystem::create_directory(path_)) return;
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace pelorin::testing

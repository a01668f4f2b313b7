// A folder of its own for one test, removed with everything in it at the end.
#pragma once

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace pelorin::testing {

class TempDir {
 public:
  // A name no other test process holds: the folder must be created here, not found.
  TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() /
              ("pelorin-test-" + std::to_string(seed()) + "-" + std::to_string(counter++));
      if (std::filesystem::create_directory(path_)) return;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace pelorin::testing

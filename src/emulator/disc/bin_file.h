// A BIN file read on demand at any offset; shared by every read of the disc. On POSIX every read
// is one positioned read straight into the caller's buffer, which needs no lock; a stream would
// seek and refill its own buffer for each frame, copying most of the image twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#if defined(_WIN32)
#include <fstream>
#include <mutex>
#endif

namespace pelorin::emulator {

class BinFile {
 public:
  // Null with the reason ("cannot be opened", "is not a regular file") for the caller to name the file.
  static std::unique_ptr<BinFile> Open(const std::string& path, std::string& error);
  ~BinFile();
  BinFile(const BinFile&) = delete;
  BinFile& operator=(const BinFile&) = delete;

  std::int64_t Size() const { return size_; }
  bool ReadAt(std::int64_t offset, std::uint8_t* dest, std::size_t length);

 private:
#if defined(_WIN32)
  BinFile(std::ifstream stream, std::int64_t size) : stream_(std::move(stream)), size_(size) {}

  std::mutex mutex_;
  std::ifstream stream_;
#else
  BinFile(int descriptor, std::int64_t size) : descriptor_(descriptor), size_(size) {}

  int descriptor_ = -1;
#endif
  std::int64_t size_ = 0;
};

}  // namespace pelorin::emulator

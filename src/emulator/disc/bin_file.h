// A BIN file read on demand at any offset; shared by every read of the disc, so reads lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace pelorin::emulator {

class BinFile {
 public:
  // Null with the reason ("cannot be opened", "is not a regular file") for the caller to name the file.
  static std::unique_ptr<BinFile> Open(const std::string& path, std::string& error);

  std::int64_t Size() const { return size_; }
  bool ReadAt(std::int64_t offset, std::uint8_t* dest, std::size_t length);

 private:
  BinFile(std::ifstream stream, std::int64_t size) : stream_(std::move(stream)), size_(size) {}

  std::mutex mutex_;
  std::ifstream stream_;
  std::int64_t size_ = 0;
};

}  // namespace pelorin::emulator

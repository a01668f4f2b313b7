#include "emulator/disc/bin_file.h"

#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace pelorin::emulator {

std::unique_ptr<BinFile> BinFile::Open(const std::string& path, std::string& error) {
  std::error_code code;
  // A device node or a pipe named by a sheet would block or never end; only plain files are disc images.
  if (!std::filesystem::is_regular_file(path, code)) {
    error = std::filesystem::exists(path, code) ? "is not a regular file" : "cannot be opened";
    return nullptr;
  }
  const auto size = std::filesystem::file_size(path, code);
#if defined(_WIN32)
  std::ifstream stream(path, std::ios::binary);
  if (code || !stream) {
    error = "cannot be opened";
    return nullptr;
  }
  return std::unique_ptr<BinFile>(new BinFile(std::move(stream), static_cast<std::int64_t>(size)));
#else
  const int descriptor = code ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    error = "cannot be opened";
    return nullptr;
  }
  return std::unique_ptr<BinFile>(new BinFile(descriptor, static_cast<std::int64_t>(size)));
#endif
}

#if defined(_WIN32)
BinFile::~BinFile() = default;

bool BinFile::ReadAt(std::int64_t offset, std::uint8_t* dest, std::size_t length) {
  if (offset < 0 || offset + static_cast<std::int64_t>(length) > size_) return false;
  std::lock_guard<std::mutex> hold(mutex_);
  stream_.clear();
  stream_.seekg(offset);
  stream_.read(reinterpret_cast<char*>(dest), static_cast<std::streamsize>(length));
  return static_cast<std::size_t>(stream_.gcount()) == length;
}
#else
BinFile::~BinFile() { ::close(descriptor_); }

bool BinFile::ReadAt(std::int64_t offset, std::uint8_t* dest, std::size_t length) {
  if (offset < 0 || offset + static_cast<std::int64_t>(length) > size_) return false;
  while (length > 0) {
    const ssize_t got = ::pread(descriptor_, dest, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file shrank under us
    dest += got;
    offset += got;
    length -= static_cast<std::size_t>(got);
  }
  return true;
}
#endif

}  // namespace pelorin::emulator

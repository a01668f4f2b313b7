// POSIX body of the file storage seam: fallocate(2) where the system has it; elsewhere no file is
// made ahead.
#include "platform/file_storage.h"

#include <fcntl.h>
#include <unistd.h>

namespace pelorin::platform {

bool CreateFileWithStorage(const std::filesystem::path& path, std::uint64_t bytes) {
#if defined(__linux__)
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // Mode 0 also sets the length, so that the file's size is what its writer will make of it.
  const bool taken = ::fallocate(fd, 0, 0, static_cast<off_t>(bytes)) == 0;
  const bool closed = ::close(fd) == 0;
  if (taken && closed) return true;
  ::unlink(path.c_str());
  return false;
#else
  (void)path;
  (void)bytes;
  return false;
#endif
}

}  // namespace pelorin::platform

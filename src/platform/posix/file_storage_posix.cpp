// POSIX body of the file storage seam: open(2) with O_EXCL | O_NOFOLLOW for every new file,
// fallocate(2) and renameat2(2) where the system has them, fsync(2).
#include "platform/file_storage.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::platform {
namespace {

// O_EXCL alone already refuses a link at the name; O_NOFOLLOW says so where O_EXCL is not
// honoured (some network file systems).
int OpenNew(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// Removes what this process made, keeping the reason it failed.
void Unmake(const std::filesystem::path& path) {
  const int error = errno;
  ::unlink(path.c_str());
  errno = error;
}

bool Sync(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

}  // namespace

bool CreateFileWithStorage(const std::filesystem::path& path, std::uint64_t bytes) {
#if defined(__linux__)
  const int fd = OpenNew(path);
  if (fd < 0) return false;
  // Mode 0 also sets the length, so that the file's size is what its writer will make of it.
  const bool taken = ::fallocate(fd, 0, 0, static_cast<off_t>(bytes)) == 0;
  const bool closed = ::close(fd) == 0;
  if (taken && closed) return true;
  Unmake(path);
  return false;
#else
  (void)path;
  (void)bytes;
  return false;
#endif
}

bool CreateNewFile(const std::filesystem::path& path) {
  const int fd = OpenNew(path);
  if (fd < 0) return false;
  if (::close(fd) == 0) return true;
  Unmake(path);
  return false;
}

std::FILE* OpenMadeFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
    ::close(fd);
    errno = EEXIST;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

std::FILE* OpenPlainFileIn(const std::filesystem::path& folder, const std::filesystem::path& name) {
  if (name.empty() || name.has_parent_path() || name == "." || name == "..") {
    errno = EINVAL;
    return nullptr;
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return nullptr;
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const int openError = errno;
  ::close(dir);
  if (fd < 0) {
    errno = openError;
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

int OpenMadeFileForUpdate(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
    ::close(fd);
    errno = EEXIST;
    return -1;
  }
  return fd;
}

bool WriteNewFile(const std::filesystem::path& path, std::string_view text) {
  const int fd = OpenNew(path);
  if (fd < 0) return false;
  bool written = true;
  while (written && !text.empty()) {
    const ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    written = wrote > 0;
    if (written) text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  written = written && ::fsync(fd) == 0;
  const int error = errno;
  const bool closed = ::close(fd) == 0;
  if (written && closed) return true;
  if (!written) errno = error;
  Unmake(path);
  return false;
}

bool SyncFile(const std::filesystem::path& path) { return Sync(path, O_RDONLY | O_NOFOLLOW); }

bool SyncFolder(const std::filesystem::path& folder) {
  return Sync(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
}

bool RenameOverNothing(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A second name, then the first removed: link(2) too fails on anything already at `to`.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace pelorin::platform

// POSIX body of the folder lock: flock(2) on a file opened without following a link.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelorin::platform {

FolderLock::~FolderLock() { ::close(fd_); }

FolderLockAttempt LockFolder(const std::filesystem::path& lockFile) {
  using State = FolderLockAttempt::State;
  FolderLockAttempt attempt;
  // O_NONBLOCK so that a FIFO planted at the name cannot hold the open; it is refused below.
  const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    const int error = errno;
    if (error != ELOOP && error != EISDIR) attempt.state = State::Unmade;
    attempt.error = lockFile.string() + ": " + (error == ELOOP ? "a link, not a lock file" : std::strerror(error));
    return attempt;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    attempt.error = lockFile.string() + ": not a plain file, so not a lock file";
    return attempt;
  }
  int locked = 0;
  while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      attempt.state = State::InUse;
    } else {
      attempt.error = lockFile.string() + ": cannot be locked: " + std::strerror(error);
    }
    return attempt;
  }
  attempt.state = State::Held;
  attempt.lock = std::make_unique<FolderLock>(fd);
  return attempt;
}

}  // namespace pelorin::platform

// A lock that one process at a time holds on a folder, through a lock file in it. Only the ripper
// asks for it, and only the native build has a ripper, so there is a POSIX body alone.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace pelorin::platform {

// Held while it lives; the system lets it go when the process ends, however it ends, so a killed
// holder never keeps a folder from the next one. The lock file itself stays: removing it would
// let a newcomer lock a new file of the same name while an older holder still holds the old one.
class FolderLock {
 public:
  explicit FolderLock(int fd) : fd_(fd) {}
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

struct FolderLockAttempt {
  enum class State {
    Held,      // `lock` holds it
    InUse,     // another process holds it; nothing was changed
    Unmade,    // the lock file cannot be made: the folder takes no file; `error` says why
    Unusable,  // what is at the lock file's name is a link or not a plain file, or cannot be locked
  };
  State state = State::Unusable;
  std::unique_ptr<FolderLock> lock;
  std::string error;
};

// Takes the lock at `lockFile`, making it when it is not there, without waiting. A link at that
// name is never followed, and anything there but a plain file is refused as it is.
FolderLockAttempt LockFolder(const std::filesystem::path& lockFile);

}  // namespace pelorin::platform

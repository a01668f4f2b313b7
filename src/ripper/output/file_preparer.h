// The files of a rip made ahead of their turn, their storage taken. Where a file lives in
// memory, taking a page for each byte costs about three times what copying the byte in does,
// and one file takes its pages one writer at a time; different files take theirs side by side.
// So while the control fills one file, the next few are made on threads of their own, each
// under a hidden name beside its own, and a file is moved to its name only when its turn comes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/sync.h"

namespace pelorin::ripper {

class FilePreparer {
 public:
  struct Planned {
    std::filesystem::path path;
    std::uint64_t bytes = 0;  // the length the file will have once written in full
  };
  // Files made ahead of the one being written; each holds its storage until its turn.
  static constexpr std::size_t kAhead = 3;

  // `files` in the order they will be written; the first few are begun at once.
  explicit FilePreparer(std::vector<Planned> files);
  // Waits for the threads; a file made and never taken is removed.
  ~FilePreparer();
  FilePreparer(const FilePreparer&) = delete;
  FilePreparer& operator=(const FilePreparer&) = delete;

  // Called when `path` is about to be written: true when a file of its planned length, its
  // storage taken, now lies at `path`, to be written over from its start. False when the path
  // is not the plan's next, nothing could be made, or what is at the path is not a plain file of
  // its own (a folder, a link, a file of several names), which only opening it may replace;
  // then the path is as it was. Begins the files after it either way.
  bool Take(const std::filesystem::path& path);

 private:
  enum class State { Waiting, Making, Taken, Dropped };
  struct File {
    Planned planned;
    std::filesystem::path hidden;
    State state = State::Waiting;
    bool made = false;  // written by its thread before `settled`, read once that is set
    // Set by its thread once the file's storage is taken, or could not be: from then on the
    // free space the file system reports has counted it.
    std::atomic<bool> settled{false};
    std::unique_ptr<platform::Thread> thread;
  };

  // Begins the files from `first` on, up to kAhead of them, while the free space holds the
  // current file whole (the one before `first`, or `first` itself at the start), every file
  // still being made, and the next one.
  void BeginFrom(std::size_t first);
  // The storage, as the file system counts it, of a file of `bytes`: its blocks, rounded up
  // generously, so that what is left is never less than the sum says.
  static std::uint64_t Footprint(std::uint64_t bytes);
  // Waits until the file's thread is done with it; true when it made the file.
  bool Finished(File& file);

  std::vector<File> files_;
  std::size_t next_ = 0;  // the first file not yet asked for
};

}  // namespace pelorin::ripper

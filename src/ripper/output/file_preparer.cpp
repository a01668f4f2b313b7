#include "ripper/output/file_preparer.h"

#include <system_error>

#include "platform/file_storage.h"
#include "ripper/output/temporary_names.h"

namespace pelorin::ripper {
namespace {

// A rename replaces the name, where opening the file for writing would write through a link
// into whatever it names: only a name that holds nothing, or a plain file of its own, may be
// replaced by a file made ahead.
bool MayReplace(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return true;
  if (ec || status.type() != std::filesystem::file_type::regular) return false;
  return std::filesystem::hard_link_count(path, ec) == 1 && !ec;
}

}  // namespace

FilePreparer::FilePreparer(std::vector<Planned> files) : files_(files.size()) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    File& file = files_[i];
    file.planned = std::move(files[i]);
    file.hidden = SiblingTemporary(file.planned.path, kPreparedSuffix);
  }
  BeginFrom(0);
}

std::uint64_t FilePreparer::Footprint(std::uint64_t bytes) {
  constexpr std::uint64_t kSlack = 64 * 1024;  // blocks, the file's own records of its extents
  return (bytes + 2 * kSlack - 1) / kSlack * kSlack;
}

FilePreparer::~FilePreparer() {
  for (File& file : files_) {
    const bool making = file.state == State::Making;
    // A file taken or dropped may still have its thread, which Take did not wait to end.
    if (file.thread && file.thread->Joinable()) file.thread->Join();
    if (!making || !file.made) continue;
    std::error_code ec;
    std::filesystem::remove(file.hidden, ec);
  }
}

void FilePreparer::BeginFrom(std::size_t first) {
  // Storage taken ahead must never be what the file being written runs out of: that one is
  // counted whole unless its own storage is taken already, and so is every file whose making
  // has not yet shown in the free space. More free space then never means fewer files kept.
  std::uint64_t spoken = 0;
  if (first > 0 && files_[first - 1].state != State::Taken) spoken += Footprint(files_[first - 1].planned.bytes);
  for (const File& file : files_) {
    if (file.state == State::Making && !file.settled.load()) spoken += Footprint(file.planned.bytes);
  }
  for (std::size_t i = first; i < files_.size() && i < first + kAhead; ++i) {
    File& file = files_[i];
    if (file.state != State::Waiting) continue;
    std::error_code ec;
    const auto space = std::filesystem::space(file.planned.path.parent_path(), ec);
    const std::uint64_t footprint = Footprint(file.planned.bytes);
    if (ec || space.available < spoken + footprint) return;
    spoken += footprint;
    file.state = State::Making;
    file.thread = std::make_unique<platform::Thread>();
    if (!file.thread->Start([&file] {
          file.made = platform::CreateFileWithStorage(file.hidden, file.planned.bytes);
          file.settled.store(true);
          file.settled.notify_all();
        })) {
      file.state = State::Dropped;
      return;
    }
  }
}

bool FilePreparer::Finished(File& file) {
  // The file is made once its thread says so; the thread's own end, which on a busy machine may
  // come a scheduling slice later, is waited for only when the preparer goes.
  file.settled.wait(false);
  file.state = State::Dropped;
  return file.made;
}

bool FilePreparer::Take(const std::filesystem::path& path) {
  std::size_t index = next_;
  while (index < files_.size() && files_[index].planned.path != path) ++index;
  if (index == files_.size()) return false;
  next_ = index + 1;
  File& file = files_[index];
  // The file was begun a few files ago, and is made by now as a rule; the ones after it are
  // begun once it is known whether its storage is taken, which decides the room left for them.
  bool taken = false;
  if (file.state == State::Making && Finished(file)) {
    std::error_code ec;
    if (MayReplace(path)) {
      std::filesystem::rename(file.hidden, path, ec);
      taken = !ec;
    }
    if (taken) {
      file.state = State::Taken;
    } else {
      std::filesystem::remove(file.hidden, ec);
    }
  }
  BeginFrom(next_);
  return taken;
}

}  // namespace pelorin::ripper

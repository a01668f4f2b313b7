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

FilePreparer::FilePreparer(std::vector<Planned> files) {
  files_.resize(files.size());
  std::uint64_t after = 0;
  for (std::size_t i = files.size(); i-- > 0;) {
    File& file = files_[i];
    file.planned = std::move(files[i]);
    file.hidden = SiblingTemporary(file.planned.path, kPreparedSuffix);
    after += file.planned.bytes;
    file.bytesFromHere = after;
  }
  BeginFrom(0);
}

FilePreparer::~FilePreparer() {
  for (File& file : files_) {
    if (file.state != State::Making || !Finished(file)) continue;
    std::error_code ec;
    std::filesystem::remove(file.hidden, ec);
  }
}

void FilePreparer::BeginFrom(std::size_t first) {
  for (std::size_t i = first; i < files_.size() && i < first + kAhead; ++i) {
    File& file = files_[i];
    if (file.state != State::Waiting) continue;
    // Storage taken ahead must never be what a file before it runs out of: a file is made
    // only while the rest of the rip would fit besides.
    std::error_code ec;
    const auto space = std::filesystem::space(file.planned.path.parent_path(), ec);
    if (ec || space.available < files_[first > 0 ? first - 1 : 0].bytesFromHere) return;
    file.state = State::Making;
    file.thread = std::make_unique<platform::Thread>();
    if (!file.thread->Start([&file] { file.made = platform::CreateFileWithStorage(file.hidden, file.planned.bytes); })) {
      file.state = State::Dropped;
      return;
    }
  }
}

bool FilePreparer::Finished(File& file) {
  file.thread->Join();
  file.state = State::Dropped;
  return file.made;
}

bool FilePreparer::Take(const std::filesystem::path& path) {
  std::size_t index = next_;
  while (index < files_.size() && files_[index].planned.path != path) ++index;
  if (index == files_.size()) return false;
  next_ = index + 1;
  // The files after it are begun first, so that they are made while this one is written.
  BeginFrom(next_);
  File& file = files_[index];
  if (file.state != State::Making || !Finished(file)) return false;
  std::error_code ec;
  if (MayReplace(path)) {
    std::filesystem::rename(file.hidden, path, ec);
    if (!ec) {
      file.state = State::Taken;
      return true;
    }
  }
  std::filesystem::remove(file.hidden, ec);
  return false;
}

}  // namespace pelorin::ripper

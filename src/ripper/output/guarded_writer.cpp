#include "ripper/output/guarded_writer.h"

#include <cerrno>
#include <system_error>

namespace pelorin::ripper {
namespace {

// The reasons that no later file can escape: the file system (or the user's share of it) has
// no room left.
bool MeansFull(int error) { return error == ENOSPC || error == EDQUOT; }

}  // namespace

bool GuardedWriter::Open(const std::string& path, std::uint32_t frames) {
  {
    const std::lock_guard hold(mutex_);
    error_.clear();
    reason_.clear();
    path_ = path;
    if (full_.load()) {
      error_ = path + ": not written, " + fullError_;
      reason_ = "not written: the disk was full";
      return false;
    }
  }
  errno = 0;
  if (inner_->Open(path, frames)) return true;
  Failed("cannot be created");
  return false;
}

bool GuardedWriter::Write(std::span<const std::uint8_t> audio) {
  errno = 0;
  if (inner_->Write(audio)) return true;
  Failed("cannot be written");
  return false;
}

bool GuardedWriter::Close() {
  errno = 0;
  if (inner_->Close()) return true;
  Failed("cannot be finished");
  return false;
}

void GuardedWriter::Failed(const char* doing) {
  const int error = errno;
  const std::lock_guard hold(mutex_);
  // The first reason is the one that matters; what follows a failed write is its consequence.
  if (!error_.empty()) return;
  if (error == 0) return;
  reason_ = std::string(doing) + ": " + std::generic_category().message(error);
  error_ = path_ + " " + reason_;
  if (MeansFull(error) && !full_.load()) {
    fullError_ = "since the disk became full (" + std::generic_category().message(error) + ") at " + path_;
    full_.store(true);
  }
}

std::string GuardedWriter::LastReason() const {
  const std::lock_guard hold(mutex_);
  return reason_.empty() ? inner_->LastError() : reason_;
}

const std::string& GuardedWriter::LastError() const {
  const std::lock_guard hold(mutex_);
  return error_.empty() ? inner_->LastError() : error_;
}

}  // namespace pelorin::ripper

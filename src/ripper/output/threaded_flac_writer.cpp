/*
 * Spools each file's audio to a temporary file and encodes it later on a small pool of threads.
 * Open, Write and Close fill open_, and Close moves it to queue_, from which an encoder thread
 * takes it. A path stays in busy_ from Close until its encoding ends, which is what Open and
 * Settle wait on. When spooling is impossible, direct_ takes the calls instead and encodes as the
 * audio arrives. The queue, busy paths, failures and stop flag are shared under mutex_.
 */
#include "ripper/output/threaded_flac_writer.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/file_storage.h"

namespace pelorin::ripper {
namespace {

// What an encoder reads of a held file at a time.
constexpr std::size_t kReadBytes = 1 << 20;

std::map<std::string, Comments> CommentsOf(const std::map<std::string, Comments>& all, const std::string& path) {
  std::map<std::string, Comments> one;
  if (const auto found = all.find(path); found != all.end()) one.emplace(path, found->second);
  return one;
}

std::string SystemReason(const char* doing) {
  // Read before any string is built, since an allocation may change errno. Callers clear it
  // beforehand, so zero means the system gave no reason.
  const int error = errno;
  return std::string(doing) + (error == 0 ? std::string() : ": " + std::generic_category().message(error));
}

}  // namespace

ThreadedFlacWriter::ThreadedFlacWriter(std::map<std::string, Comments> comments, unsigned encoders, TagStyle style)
    : comments_(std::move(comments)), encoders_(std::max(encoders, 1U)), style_(std::move(style)) {}

ThreadedFlacWriter::~ThreadedFlacWriter() {
  // Settling first lets every queued file finish before the threads are told to stop. A file still
  // open was never queued, so its streams are only closed, not encoded.
  Settle();
  {
    const std::lock_guard hold(mutex_);
    stopping_ = true;
  }
  waiting_.notify_all();
  for (auto& thread : threads_) thread->Join();
  Drop(open_);
}

void ThreadedFlacWriter::Drop(Held& held) {
  if (held.audio != nullptr) std::fclose(held.audio);
  if (held.flac != nullptr) std::fclose(held.flac);
  held.audio = held.flac = nullptr;
}

FlacWriter& ThreadedFlacWriter::Direct(const std::string& path) {
  direct_ = std::make_unique<FlacWriter>(CommentsOf(comments_, path), style_);
  return *direct_;
}

bool ThreadedFlacWriter::Open(const std::string& path, std::uint32_t frames) {
  error_.clear();
  direct_.reset();
  Drop(open_);
  open_ = Held{.path = path, .frames = frames, .audio = nullptr, .flac = nullptr};
  {
    // The file is this one's now: an earlier encoding of it is waited for, and what it said
    // belongs to the file it replaced.
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return busy_.count(path) == 0; });
    std::erase_if(failures_, [&](const LateFailure& failure) { return failure.path == path; });
  }
  // The file the rip made is opened now, as a plain file of its own and never through a link,
  // so that what may take its name while the audio waits is not what gets written.
  errno = 0;
  open_.flac = platform::OpenMadeFile(path);
  if (open_.flac == nullptr) return false;
  // Without an encoder thread nothing would ever drain the queue, so the audio is held aside only
  // when at least one runs.
  if (StartEncoders()) open_.audio = std::tmpfile();
  if (open_.audio != nullptr) return true;
  // The exchange leaves open_ without the stream, so a later Drop does not close it a second time.
  return Direct(path).Open(path, frames, std::exchange(open_.flac, nullptr));
}

bool ThreadedFlacWriter::Write(std::span<const std::uint8_t> audio) {
  if (direct_) return direct_->Write(audio);
  if (open_.audio == nullptr) return false;
  errno = 0;
  if (std::fwrite(audio.data(), 1, audio.size(), open_.audio) == audio.size()) return true;
  error_ = open_.path + ": " + SystemReason("its audio cannot be held for the encoder");
  return false;
}

bool ThreadedFlacWriter::Close() {
  if (direct_) {
    const bool closed = direct_->Close();
    if (!closed) error_ = direct_->LastError();
    direct_.reset();
    return closed;
  }
  if (open_.audio == nullptr) return false;
  {
    const std::lock_guard hold(mutex_);
    // Marked busy under the same lock that queues it, so a Settle that follows cannot miss it. The
    // exchange leaves open_ empty, and a further Write or Close returns false until the next Open.
    busy_.insert(open_.path);
    queue_.push_back(std::exchange(open_, Held{}));
  }
  waiting_.notify_one();
  return true;
}

const std::string& ThreadedFlacWriter::LastError() const { return direct_ ? direct_->LastError() : error_; }

std::vector<FileWriter::LateFailure> ThreadedFlacWriter::Settle() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return busy_.empty(); });
  // Failures are handed over once; the next call returns only those that came later.
  return std::exchange(failures_, {});
}

bool ThreadedFlacWriter::StartEncoders() {
  while (threads_.size() < encoders_) {
    auto thread = std::make_unique<platform::Thread>();
    // A thread that fails to start ends the attempt, and the ones already running carry on. The
    // next Open tries again for the rest.
    if (!thread->Start([this] { Encoders(); })) break;
    threads_.push_back(std::move(thread));
  }
  return !threads_.empty();
}

void ThreadedFlacWriter::Encoders() {
  std::unique_lock lock(mutex_);
  for (;;) {
    waiting_.wait(lock, [this] { return !queue_.empty() || stopping_; });
    // Tests the queue and not stopping_, so files still waiting are encoded before the thread
    // leaves.
    if (queue_.empty()) return;
    Held held = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    std::string problem = Encode(held);
    Drop(held);
    lock.lock();
    // Erasing through the iterator removes one entry; erasing by value would remove every equal
    // path. The failure is recorded before the lock is released, so a woken waiter sees both
    // changes.
    busy_.erase(busy_.find(held.path));
    if (!problem.empty()) failures_.push_back({.path = held.path, .reason = std::move(problem)});
    finished_.notify_all();
  }
}

std::string ThreadedFlacWriter::Encode(Held& held) {
  // Encoder threads read comments_ and style_ without the lock, which holds as long as neither is
  // changed after construction.
  FlacWriter flac(CommentsOf(comments_, held.path), style_);
  errno = 0;
  if (!flac.Open(held.path, held.frames, std::exchange(held.flac, nullptr))) {
    return flac.LastError().empty() ? SystemReason("cannot be created") : "cannot be created: " + flac.LastError();
  }
  std::rewind(held.audio);
  const auto buffer = std::make_unique<std::uint8_t[]>(kReadBytes);
  for (;;) {
    const std::size_t got = std::fread(buffer.get(), 1, kReadBytes, held.audio);
    if (got > 0 && !flac.Write({buffer.get(), got})) {
      flac.Close();
      return SystemReason("cannot be written");
    }
    // A short read means either the end of the audio or an error; ferror below tells them apart.
    if (got < kReadBytes) break;
  }
  if (std::ferror(held.audio) != 0) {
    flac.Close();
    return "cannot be written: its audio held for the encoder cannot be read back";
  }
  errno = 0;
  if (!flac.Close()) return SystemReason("cannot be finished");
  return {};
}

}  // namespace pelorin::ripper

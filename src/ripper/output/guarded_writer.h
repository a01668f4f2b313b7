// A writer that says why a file could not be written, in the system's own words ("No space
// left on device"), and that creates nothing more once the disk is full: every file after the
// one that filled it would otherwise be created empty and fail in its turn.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "ripper/output/file_writer.h"

namespace pelorin::ripper {

class GuardedWriter final : public FileWriter {
 public:
  explicit GuardedWriter(std::unique_ptr<FileWriter> inner) : inner_(std::move(inner)) {}

  // Refused, with nothing created, once a write found the disk full.
  bool Open(const std::string& path, std::uint32_t frames) override;
  bool Write(std::span<const std::uint8_t> audio) override;
  bool Close() override;
  // The system's reason for the failure, with the file's name, else the inner writer's words.
  const std::string& LastError() const override;
  std::vector<LateFailure> Settle() override { return inner_->Settle(); }
  // The same for a list of the files that already names each: "cannot be written: No space left
  // on device", "not written: the disk was full".
  std::string LastReason() const;

  // Whether a write found no room left, so that the rip can stop.
  bool DiskFull() const { return full_.load(); }

 private:
  // Called right after the inner writer failed, on the thread that called it, while errno still
  // holds the system's reason.
  void Failed(const char* doing);

  std::unique_ptr<FileWriter> inner_;
  std::string path_;
  mutable std::mutex mutex_;  // writes fail on the writing thread; the reason is read elsewhere
  std::string error_;
  std::string reason_;        // error_ without the file's name
  std::string fullError_;     // the first failure that found the disk full, kept for the rest
  std::atomic<bool> full_{false};
};

}  // namespace pelorin::ripper

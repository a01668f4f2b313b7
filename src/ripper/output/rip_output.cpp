#include "ripper/output/rip_output.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "automation/hresult.h"
#include "engine/extraction_types.h"
#include "engine/wav_header.h"
#include "platform/file_storage.h"
#include "platform/processors.h"
#include "ripper/output/file_commit.h"
#include "ripper/output/flac_writer.h"
#include "ripper/output/guarded_writer.h"
#include "ripper/output/mp3_writer.h"
#include "ripper/output/threaded_flac_writer.h"
#include "ripper/output/wav_writer.h"

namespace pelorin::ripper {

std::shared_ptr<RipOutput> RipOutput::Create(const RipPlan& plan, AudioFormat format, const TagStyle& style) {
  if (format == AudioFormat::Wav) {
    // The control writes the plan's files in its order, under their marked names.
    std::vector<FilePreparer::Planned> files;
    for (const PlannedFile& file : plan.files) {
      files.push_back({.path = MarkedPath(file), .bytes = kWavHeaderBytes + std::uint64_t{file.Frames()} * kFrameBytes});
    }
    return std::make_shared<RipOutput>(plan, std::make_unique<WavWriter>(std::move(files)));
  }
  // Both encoders tag a file with the same fields; the MP3 writer finds each its ID3v2 frame.
  std::map<std::string, Comments> comments;
  for (const PlannedFile& file : plan.files) comments[MarkedPath(file).string()] = VorbisCommentsFor(plan.tags, file);
  if (format == AudioFormat::Flac) {
    return std::make_shared<RipOutput>(
        plan, std::make_unique<ThreadedFlacWriter>(std::move(comments), platform::ProcessorsForThisProcess(), style));
  }
  return std::make_shared<RipOutput>(plan, std::make_unique<Mp3Writer>(std::move(comments), style));
}

RipOutput::RipOutput(const RipPlan& plan, std::unique_ptr<FileWriter> writer)
    : files_(plan.files),
      problems_(plan.files.size()),
      writer_(std::make_unique<GuardedWriter>(std::move(writer))),
      pipeline_(*writer_) {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    byPath_.emplace(MarkedPath(files_[i]).string(), i);
    checksums_.emplace_back(files_[i]);
  }
}

bool RipOutput::MakeNew(const std::string& path) {
  // Once the disk is full the writer refuses every file, and nothing is to be made for it.
  if (writer_->DiskFull()) return true;
  errno = 0;
  if (platform::CreateNewFile(path)) return true;
  const int error = errno;
  // The name holds a random part (temporary_names.h): a plain file of a single name there is
  // what an earlier pass of this rip wrote. Anything else was put there by someone else.
  std::error_code ec;
  if (error == EEXIST && std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)) &&
      std::filesystem::hard_link_count(path, ec) == 1 && !ec) {
    return true;
  }
  error_ = std::generic_category().message(error);
  return false;
}

const std::string& RipOutput::LastError() const { return error_.empty() ? writer_->LastError() : error_; }

HResult RipOutput::Initialize(VariantBool* pVal) {
  *pVal = kVariantTrue;
  return kSOk;
}

HResult RipOutput::CreateFile(const std::string& FileName, VariantBool* pVal) {
  *pVal = kVariantFalse;
  // A file the control left open is written out as it stands before anything of it is reused.
  if (current_ != nullptr) pipeline_.Finish();
  error_.clear();
  current_ = nullptr;
  const auto found = byPath_.find(FileName);
  if (found == byPath_.end()) {
    error_ = FileName + ": not a file of the rip";
    return kSOk;
  }
  if (!pipeline_.Start()) {
    error_ = FileName + ": no thread could be started to write it";
    return kSOk;
  }
  const std::size_t index = found->second;
  // A file written again replaces what was there, and so do its checksums, once the last of
  // the earlier ones are taken.
  if (pipeline_.Counting(checksums_[index])) pipeline_.AwaitChecksums();
  checksums_[index] = TrackChecksums(files_[index]);
  problems_[index].clear();
  if (!MakeNew(FileName)) {
    problems_[index] = "cannot be created: " + error_;
    error_ = FileName + " " + problems_[index];
    return kSOk;
  }
  if (!writer_->Open(FileName, files_[index].Frames())) {
    problems_[index] = writer_->LastReason();
    return kSOk;
  }
  current_ = &checksums_[index];
  currentIndex_ = index;
  window_ = &files_[index].window;
  delivered_ = 0;
  failureReported_ = false;
  pipeline_.Begin(*current_);
  // What no read may reach opens the file as silence; a file of nothing else is whole at once.
  // The silence is waited for, rare as it is, so that a file that cannot take it is one that
  // could not be created, as it was before the writing moved off this thread.
  const std::uint64_t zeros = window_->zerosBefore + (window_->keepBytes == 0 ? window_->zerosAfter : 0);
  if (zeros > 0 && !(pipeline_.PushZeros(zeros) && pipeline_.Finish())) {
    // The control closes only a file it could create.
    writer_->Close();
    current_ = nullptr;
    problems_[index] = writer_->LastReason();
    return kSOk;
  }
  *pVal = kVariantTrue;
  return kSOk;
}

HResult RipOutput::ProcessData(std::uintptr_t lpAudioData, std::int32_t DataLength, VariantBool* pVal) {
  *pVal = kVariantFalse;
  if (current_ == nullptr || DataLength < 0) return kSOk;
  const std::span<const std::uint8_t> audio(reinterpret_cast<const std::uint8_t*>(lpAudioData),
                                            static_cast<std::size_t>(DataLength));
  // The reads start where the offset puts the file's first byte, somewhere in their first frame,
  // and end past its last: the file keeps exactly its own bytes of what they deliver.
  const std::uint64_t keepFrom = window_->dropBytes;
  const std::uint64_t keepTo = keepFrom + window_->keepBytes;
  const std::uint64_t pieceStart = delivered_;
  delivered_ += audio.size();
  const std::uint64_t from = std::max(pieceStart, keepFrom);
  const std::uint64_t to = std::min(delivered_, keepTo);
  // Only what the file took is counted: the checksums describe the file, not the hope. The
  // pipeline counts a piece once the writer has taken it, and a failed write shows on the
  // block after it, kept or not, or at the latest when the file closes.
  const auto kept = from < to ? audio.subspan(static_cast<std::size_t>(from - pieceStart), static_cast<std::size_t>(to - from))
                              : std::span<const std::uint8_t>();
  if (!pipeline_.Push(kept) || (from < to && to == keepTo && !pipeline_.PushZeros(window_->zerosAfter))) {
    failureReported_ = true;
    problems_[currentIndex_] = writer_->LastReason();
    return kSOk;
  }
  *pVal = kVariantTrue;
  return kSOk;
}

HResult RipOutput::CloseFile() {
  if (current_ == nullptr) return automation::kFail;
  current_ = nullptr;
  // A failure that a ProcessData reported already has aborted the file; only one nobody has
  // heard of yet fails the close.
  const bool written = pipeline_.Finish() || failureReported_;
  const bool closed = writer_->Close();
  if (!(written && closed) && problems_[currentIndex_].empty()) problems_[currentIndex_] = writer_->LastReason();
  return written && closed ? kSOk : automation::kFail;
}

void RipOutput::Settle() {
  pipeline_.AwaitChecksums();
  for (FileWriter::LateFailure& failure : writer_->Settle()) {
    const auto found = byPath_.find(failure.path);
    if (found == byPath_.end()) continue;
    // The audio was counted as it went by, but the file does not hold it: none of it counts.
    checksums_[found->second] = TrackChecksums(files_[found->second]);
    if (error_.empty()) error_ = failure.path + " " + failure.reason;
    problems_[found->second] = std::move(failure.reason);
  }
}

// Every file the control creates it also closes, so nothing is left to finish.
HResult RipOutput::ShutDown() { return kSOk; }

automation::HResult RipOutput::GetIDsOfNames(std::string_view, automation::DispId& id) {
  id = automation::kDispIdUnknown;
  return automation::kDispUnknownName;
}

automation::HResult RipOutput::Invoke(automation::DispId, std::uint16_t, std::span<const automation::Variant>,
                                      automation::Variant*, automation::ExcepInfo*, std::uint32_t*) {
  return automation::kDispMemberNotFound;
}

}  // namespace pelorin::ripper

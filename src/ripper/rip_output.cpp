#include "ripper/rip_output.h"

#include <algorithm>
#include <array>

#include "automation/hresult.h"
#include "ripper/encoder_pipe.h"
#include "ripper/file_commit.h"
#include "ripper/wav_writer.h"

namespace pelorin::ripper {

std::shared_ptr<RipOutput> RipOutput::Create(const RipPlan& plan, AudioFormat format, std::string& error) {
  if (format == AudioFormat::Wav) return std::make_shared<RipOutput>(plan, std::make_unique<WavWriter>());
  auto pipe = EncoderPipe::Create(format, error);
  if (pipe == nullptr) return nullptr;
  return std::make_shared<RipOutput>(plan, std::move(pipe));
}

RipOutput::RipOutput(const RipPlan& plan, std::unique_ptr<FileWriter> writer)
    : files_(plan.files), writer_(std::move(writer)) {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    byPath_.emplace(MarkedPath(files_[i]).string(), i);
    checksums_.emplace_back(files_[i]);
  }
}

const std::string& RipOutput::LastError() const { return error_.empty() ? writer_->LastError() : error_; }

HResult RipOutput::Initialize(VariantBool* pVal) {
  *pVal = kVariantTrue;
  return kSOk;
}

HResult RipOutput::CreateFile(const std::string& FileName, VariantBool* pVal) {
  *pVal = kVariantFalse;
  error_.clear();
  current_ = nullptr;
  const auto found = byPath_.find(FileName);
  if (found == byPath_.end()) {
    error_ = FileName + ": not a file of the rip";
    return kSOk;
  }
  const std::size_t index = found->second;
  // A file written again replaces what was there, and so do its checksums.
  checksums_[index] = TrackChecksums(files_[index]);
  if (!writer_->Open(FileName, files_[index].Frames())) return kSOk;
  current_ = &checksums_[index];
  window_ = &files_[index].window;
  delivered_ = 0;
  // What no read may reach opens the file as silence; a file of nothing else is whole at once.
  if (!WriteZeros(window_->zerosBefore) || (window_->keepBytes == 0 && !WriteZeros(window_->zerosAfter))) {
    // The control closes only a file it could create.
    writer_->Close();
    current_ = nullptr;
    return kSOk;
  }
  *pVal = kVariantTrue;
  return kSOk;
}

bool RipOutput::Take(std::span<const std::uint8_t> audio) {
  // Only what the file took is counted: the checksums describe the file, not the hope.
  if (audio.empty()) return true;
  if (!writer_->Write(audio)) return false;
  current_->Add(audio);
  return true;
}

bool RipOutput::WriteZeros(std::uint32_t bytes) {
  static constexpr std::array<std::uint8_t, 16 * 2352> kSilence{};
  while (bytes > 0) {
    const auto piece = std::min<std::uint32_t>(bytes, kSilence.size());
    if (!Take(std::span(kSilence).first(piece))) return false;
    bytes -= piece;
  }
  return true;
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
  if (from < to) {
    if (!Take(audio.subspan(static_cast<std::size_t>(from - pieceStart), static_cast<std::size_t>(to - from)))) {
      return kSOk;
    }
    if (to == keepTo && !WriteZeros(window_->zerosAfter)) return kSOk;
  }
  *pVal = kVariantTrue;
  return kSOk;
}

HResult RipOutput::CloseFile() {
  if (current_ == nullptr) return automation::kFail;
  current_ = nullptr;
  return writer_->Close() ? kSOk : automation::kFail;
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

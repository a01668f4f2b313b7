#include "ripper/rip_output.h"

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
  *pVal = kVariantTrue;
  return kSOk;
}

HResult RipOutput::ProcessData(std::uintptr_t lpAudioData, std::int32_t DataLength, VariantBool* pVal) {
  *pVal = kVariantFalse;
  if (current_ == nullptr || DataLength < 0) return kSOk;
  const std::span<const std::uint8_t> audio(reinterpret_cast<const std::uint8_t*>(lpAudioData),
                                            static_cast<std::size_t>(DataLength));
  // Only what the file took is counted: the checksums describe the file, not the hope.
  if (!writer_->Write(audio)) return kSOk;
  current_->Add(audio);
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

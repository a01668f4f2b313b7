#include "cli/encoder_pipe.h"

#include <vector>

#include "automation/hresult.h"
#include "cli/child_process.h"
#include "engine/extraction_types.h"
#include "engine/wav_header.h"

namespace pelorin::cli {
namespace {

const char* ProgramName(AudioFormat format) { return format == AudioFormat::Mp3 ? "lame" : "flac"; }

std::vector<std::string> Arguments(AudioFormat format, const std::string& output) {
  // An output name that starts with '-' would read as an option; anchoring it keeps it a name.
  const std::string file = !output.empty() && output.front() == '/' ? output : "./" + output;
  if (format == AudioFormat::Mp3) return {"lame", "--quiet", "-V", "2", "-", file};
  return {"flac", "--silent", "--force", "-o", file, "-"};
}

}  // namespace

std::shared_ptr<EncoderPipe> EncoderPipe::Create(AudioFormat format, std::string& error) {
  const char* name = ProgramName(format);
  auto program = FindProgram(name);
  if (!program) {
    error = std::string("--format needs the program '") + name + "', which is not on PATH (Debian package " + name +
            ")";
    return nullptr;
  }
  return std::shared_ptr<EncoderPipe>(new EncoderPipe(format, std::move(*program)));
}

EncoderPipe::EncoderPipe(AudioFormat format, std::string program) : format_(format), program_(std::move(program)) {}

EncoderPipe::~EncoderPipe() = default;

void EncoderPipe::ExpectFile(const std::string& fileName, std::uint32_t frames) { expectedFrames_[fileName] = frames; }

void EncoderPipe::SetTap(std::function<void(const std::string&, std::span<const std::uint8_t>)> tap) {
  tap_ = std::move(tap);
}

HResult EncoderPipe::Initialize(VariantBool* pVal) {
  *pVal = kVariantTrue;
  return kSOk;
}

HResult EncoderPipe::CreateFile(const std::string& FileName, VariantBool* pVal) {
  *pVal = kVariantFalse;
  error_.clear();
  child_.reset();
  const auto expected = expectedFrames_.find(FileName);
  if (expected == expectedFrames_.end()) {
    error_ = FileName + ": no length was declared for this file";
    return kSOk;
  }
  child_ = ChildProcess::Start(program_, Arguments(format_, FileName), error_);
  if (child_ == nullptr) return kSOk;
  const auto header = MakeWavHeader(expected->second * static_cast<std::uint32_t>(kFrameBytes));
  if (!child_->Write(header)) {
    error_ = program_ + " did not take its input for " + FileName;
    child_.reset();
    return kSOk;
  }
  file_ = FileName;
  *pVal = kVariantTrue;
  return kSOk;
}

HResult EncoderPipe::ProcessData(std::uintptr_t lpAudioData, std::int32_t DataLength, VariantBool* pVal) {
  if (child_ == nullptr || DataLength < 0) {
    *pVal = kVariantFalse;
    return kSOk;
  }
  const std::span<const std::uint8_t> audio(reinterpret_cast<const std::uint8_t*>(lpAudioData),
                                            static_cast<std::size_t>(DataLength));
  if (tap_) tap_(file_, audio);
  *pVal = child_->Write(audio) ? kVariantTrue : kVariantFalse;
  return kSOk;
}

HResult EncoderPipe::CloseFile() {
  if (child_ == nullptr) return automation::kFail;
  const bool exitedWell = child_->Finish();
  child_.reset();
  if (exitedWell) return kSOk;
  error_ = program_ + " failed on " + file_;
  return automation::kFail;
}

HResult EncoderPipe::ShutDown() {
  child_.reset();
  return kSOk;
}

automation::HResult EncoderPipe::GetIDsOfNames(std::string_view, automation::DispId& id) {
  id = automation::kDispIdUnknown;
  return automation::kDispUnknownName;
}

automation::HResult EncoderPipe::Invoke(automation::DispId, std::uint16_t, std::span<const automation::Variant>,
                                        automation::Variant*, automation::ExcepInfo*, std::uint32_t*) {
  return automation::kDispMemberNotFound;
}

}  // namespace pelorin::cli

#include "ripper/encoder_pipe.h"

#include <vector>

#include "engine/extraction_types.h"
#include "engine/wav_header.h"
#include "ripper/child_process.h"

namespace pelorin::ripper {
namespace {

const char* ProgramName(AudioFormat format) { return format == AudioFormat::Mp3 ? "lame" : "flac"; }

std::vector<std::string> Arguments(AudioFormat format, const std::string& output) {
  // An output name that starts with '-' would read as an option; anchoring it keeps it a name.
  const std::string file = !output.empty() && output.front() == '/' ? output : "./" + output;
  if (format == AudioFormat::Mp3) return {"lame", "--quiet", "-V", "2", "-", file};
  return {"flac", "--silent", "--force", "-o", file, "-"};
}

}  // namespace

std::unique_ptr<EncoderPipe> EncoderPipe::Create(AudioFormat format, std::string& error) {
  const char* name = ProgramName(format);
  auto program = FindProgram(name);
  if (!program) {
    error = std::string("--format needs the program '") + name + "', which is not on PATH (Debian package " + name +
            ")";
    return nullptr;
  }
  return std::unique_ptr<EncoderPipe>(new EncoderPipe(format, std::move(*program)));
}

EncoderPipe::EncoderPipe(AudioFormat format, std::string program) : format_(format), program_(std::move(program)) {}

EncoderPipe::~EncoderPipe() = default;

bool EncoderPipe::Open(const std::string& path, std::uint32_t frames) {
  error_.clear();
  child_.reset();
  child_ = ChildProcess::Start(program_, Arguments(format_, path), error_);
  if (child_ == nullptr) return false;
  const auto header = MakeWavHeader(frames * static_cast<std::uint32_t>(kFrameBytes));
  if (!child_->Write(header)) {
    error_ = program_ + " did not take its input for " + path;
    child_.reset();
    return false;
  }
  file_ = path;
  return true;
}

bool EncoderPipe::Write(std::span<const std::uint8_t> audio) { return child_ != nullptr && child_->Write(audio); }

bool EncoderPipe::Close() {
  if (child_ == nullptr) return false;
  const bool exitedWell = child_->Finish();
  child_.reset();
  if (exitedWell) return true;
  error_ = program_ + " failed on " + file_;
  return false;
}

}  // namespace pelorin::ripper

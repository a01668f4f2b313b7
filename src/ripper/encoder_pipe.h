// FLAC and MP3 files: for each file it starts Debian's `flac` or `lame` with an
// argument vector (never a shell), writes a WAV header and then the audio into the program's
// standard input, and waits for it when the file closes.
//
// The header carries the file's exact length, which the file is opened with, because an
// encoder reading a pipe cannot go back to learn it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "ripper/audio_format.h"
#include "ripper/file_writer.h"

namespace pelorin::ripper {

class ChildProcess;

class EncoderPipe final : public FileWriter {
 public:
  // Null, with a reason fit for the user, when the format's program is not on PATH.
  static std::unique_ptr<EncoderPipe> Create(AudioFormat format, std::string& error);
  ~EncoderPipe() override;

  bool Open(const std::string& path, std::uint32_t frames) override;
  bool Write(std::span<const std::uint8_t> audio) override;
  bool Close() override;
  const std::string& LastError() const override { return error_; }

 private:
  EncoderPipe(AudioFormat format, std::string program);

  AudioFormat format_;
  std::string program_;  // absolute path, found when the pipe was made
  std::unique_ptr<ChildProcess> child_;
  std::string file_;
  std::string error_;
};

}  // namespace pelorin::ripper

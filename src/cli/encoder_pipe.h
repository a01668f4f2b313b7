// The host's encoder for --format flac and mp3: for each file the control creates, it starts
// Debian's `flac` or `lame` with an argument vector (never a shell), writes a WAV header and
// then the audio into the program's standard input, and waits for it when the file closes.
//
// The header carries the file's exact length, which the tool declares with ExpectFile before
// the run, because an encoder reading a pipe cannot go back to learn it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "automation/dispatchable.h"
#include "cli/option_values.h"
#include "engine/audio_encoder.h"

namespace pelorin::cli {

class ChildProcess;

class EncoderPipe final : public automation::Dispatchable, public IAudioEncoderX {
 public:
  // Null, with a reason fit for the user, when the format's program is not on PATH.
  static std::shared_ptr<EncoderPipe> Create(AudioFormat format, std::string& error);
  ~EncoderPipe() override;

  void ExpectFile(const std::string& fileName, std::uint32_t frames);
  // Sees every byte of audio handed to the encoder, with the name of its file.
  void SetTap(std::function<void(const std::string& fileName, std::span<const std::uint8_t>)> tap);
  // Why the last file could not be created or did not close well; empty otherwise.
  const std::string& LastError() const { return error_; }

  HResult Initialize(VariantBool* pVal) override;
  HResult CreateFile(const std::string& FileName, VariantBool* pVal) override;
  HResult ProcessData(std::uintptr_t lpAudioData, std::int32_t DataLength, VariantBool* pVal) override;
  HResult CloseFile() override;
  HResult ShutDown() override;

  // The control reaches an encoder through its interface, never by name: nothing to dispatch.
  automation::HResult GetIDsOfNames(std::string_view name, automation::DispId& id) override;
  automation::HResult Invoke(automation::DispId id, std::uint16_t kind, std::span<const automation::Variant> args,
                             automation::Variant* result, automation::ExcepInfo* excepInfo,
                             std::uint32_t* argError) override;

 private:
  EncoderPipe(AudioFormat format, std::string program);

  AudioFormat format_;
  std::string program_;  // absolute path, found when the pipe was made
  std::map<std::string, std::uint32_t> expectedFrames_;
  std::function<void(const std::string&, std::span<const std::uint8_t>)> tap_;
  std::unique_ptr<ChildProcess> child_;
  std::string file_;
  std::string error_;
};

}  // namespace pelorin::cli

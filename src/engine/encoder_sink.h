// The sink that hands each file's audio to the host's encoder object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio_sink.h"
#include "pelorin/audio_encoder.h"

namespace pelorin {

// Used only on the host's thread: runs that feed it execute in place, so it needs no lock.
class EncoderSink : public AudioSink {
 public:
  EncoderSink();
  ~EncoderSink() override;
  EncoderSink(const EncoderSink&) = delete;
  EncoderSink& operator=(const EncoderSink&) = delete;

  // Holds exactly one reference to the encoder, replacing (and releasing) any earlier one.
  // Null attaches nothing and releases what was attached; the result says whether one is now
  // attached. Asking a host object for the interface belongs to the COM layer, which hands
  // over null when the object does not offer it.
  bool SetEncoder(std::shared_ptr<IAudioEncoderX> encoder);
  bool Attached() const { return encoder_ != nullptr; }

  // Initialize and CreateFile count only exactly VARIANT_TRUE as yes; WriteData counts any
  // non-zero answer, and an encoder that leaves pVal alone says yes.
  bool Initialize() override;
  bool CreateFile(const std::string& fileName) override;
  bool WriteData(const std::uint8_t* data, std::int32_t count) override;
  bool CloseFile() override;
  // Releases the encoder whatever it answers.
  bool ShutDown() override;

 private:
  std::shared_ptr<IAudioEncoderX> encoder_;
};

}  // namespace pelorin

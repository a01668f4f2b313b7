// Writes each file as a RIFF/WAVE file holding the frames exactly as read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/audio_sink.h"
#include "platform/sync.h"

namespace pelorin {

// The control calls Initialize, ShutDown and the destructor on the host's thread while a run
// may be writing on its own; the lock makes every operation atomic against the others.
class WavFileSink : public AudioSink {
 public:
  WavFileSink();
  // A file still open is closed as it stands, without its final header.
  ~WavFileSink() override;
  WavFileSink(const WavFileSink&) = delete;
  WavFileSink& operator=(const WavFileSink&) = delete;

  bool Initialize() override;
  bool CreateFile(const std::string& fileName) override;
  bool WriteData(const std::uint8_t* data, std::int32_t count) override;
  bool CloseFile() override;
  bool ShutDown() override;

 private:
  void WriteHeader();
  void CloseStream();

  std::uint32_t dataBytes_ = 0;
  std::FILE* file_ = nullptr;
  platform::RecursiveLock lock_;
};

}  // namespace pelorin

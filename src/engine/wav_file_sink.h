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
  // As CreateFile, over a file made ready for this one with its storage taken: the storage is
  // written over instead of let go and taken again, and the file ends where the writing ended
  // when it closes, as a file that CreateFile made does.
  bool CreateFileOver(const std::string& fileName);
  bool WriteData(const std::uint8_t* data, std::int32_t count) override;
  bool CloseFile() override;
  bool ShutDown() override;

 private:
  bool Open(const std::string& fileName, const char* mode);
  void WriteHeader();
  // `end` is where the writing ended, -1 for the stream's position; a file written over is cut
  // there. False when it could not be.
  bool CloseStream(long end = -1);

  std::uint32_t dataBytes_ = 0;
  std::FILE* file_ = nullptr;
  std::string writtenOver_;  // the open file's name when it was made ready, not created
  platform::RecursiveLock lock_;
};

}  // namespace pelorin

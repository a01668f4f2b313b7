// Where a run's audio goes: one file per queue entry, created, fed block by block and closed.
#pragma once

#include <cstdint>
#include <string>

namespace pelorin {

// The order of these declarations is the order of the table of operations; keep it.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual bool Initialize() = 0;
  // True when the file is ready to take data.
  virtual bool CreateFile(const std::string& fileName) = 0;
  // The data is whole 2352-byte frames and valid only during the call. True when every byte
  // was taken.
  virtual bool WriteData(const std::uint8_t* data, std::int32_t count) = 0;
  // True when an open file was finished.
  virtual bool CloseFile() = 0;
  virtual bool ShutDown() = 0;
};

}  // namespace pelorin

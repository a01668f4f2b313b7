// What a run fixes when it starts, so that property writes, another Setup or another drive
// during the run cannot reach its arithmetic or its destinations.
#pragma once

#include <cstdint>

namespace pelorin {

class AudioSink;
class CDDrive;
namespace platform {
class MessageWindow;
}

struct RunSettings {
  CDDrive* drive = nullptr;
  platform::MessageWindow* window = nullptr;
  AudioSink* sink = nullptr;
  bool synchronous = false;
  std::int32_t framesPerRead = 0;  // at least 1
  std::int32_t overlapFrames = 0;  // 0 .. framesPerRead - 1
  std::int32_t bufferBytes = 0;    // framesPerRead x 2352, the size of each block buffer
  std::int32_t overlapTrustFrames = 0;  // 0: the overlap on every block
};

}  // namespace pelorin

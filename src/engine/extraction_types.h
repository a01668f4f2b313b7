// The engine's enumerations that reach the host through the type library unchanged.
#pragma once

#include <cstdint>

#include "cd/frame_sizes.h"

namespace pelorin {

// Which blocks have their overlap compared with the block before. Any other value behaves
// as Always.
enum eJitterMode : std::int32_t {
  None = 0,
  OnError = 1,
  Always = 2,
};

// What an ExtractionStatus event reports. The values are published; keep them.
enum eExtractStatus : std::int32_t {
  JitterDetected = 0,
  JitterCorrected = 1,
  JitterError = 2,
  SpeedAdjusted = 3,
  ReadFailed = 4,
  RetryRead = 5,
  RetryFailed = 6,
  ReadingData = 7,
  FileAborted = 8,
  BufferInitError = 9,
  FileCreateError = 10,
  FileWriteError = 11,
  FileCloseError = 12,
  InitDriveError = 13,
  Cancelled = 14,
};

// Sent like a status but not a member of the published enumeration: a block failed every
// attempt after too many retried attempts in its file, and the file is given up.
inline constexpr std::int32_t kRetryLimitExceeded = 15;

}  // namespace pelorin

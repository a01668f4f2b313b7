// The sizes of an audio CD's frame, as the disc itself fixes them. Every layer, the virtual
// drive included, takes them from here, so that no two places can disagree on what a frame is.
#pragma once

#include <cstdint>

namespace pelorin {

inline constexpr std::int32_t kFrameBytes = 2352;
inline constexpr std::int32_t kSampleBytes = 4;  // one 16-bit stereo sample
inline constexpr std::int32_t kSamplesPerFrame = kFrameBytes / kSampleBytes;
inline constexpr std::int32_t kFramesPerSecond = 75;
inline constexpr std::int32_t kFramesPerMinute = 60 * kFramesPerSecond;

}  // namespace pelorin

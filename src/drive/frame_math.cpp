#include "drive/frame_math.h"

#include <cstdio>

namespace pelorin {

namespace {
constexpr std::int16_t kSingleSpeedKilobytes = 176;
}  // namespace

MsfTime FramesToMSF(std::int32_t frames) {
  const auto count = static_cast<std::uint32_t>(frames);
  MsfTime msf;
  msf.minutes = static_cast<std::int16_t>(count / kFramesPerMinute);
  msf.seconds = static_cast<std::int16_t>((count / kFramesPerSecond) % 60);
  msf.frames = static_cast<std::int16_t>(count % kFramesPerSecond);
  return msf;
}

std::string FormatMSF(std::int32_t frames) {
  const MsfTime msf = FramesToMSF(frames);
  char text[24];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", msf.minutes, msf.seconds, msf.frames);
  return text;
}

std::int32_t FramesToSeconds(std::int32_t frames) {
  const MsfTime msf = FramesToMSF(frames);
  return msf.minutes * 60 + msf.seconds;
}

std::int32_t DigitSum(std::int32_t n) {
  std::int32_t sum = 0;
  for (; n > 0; n /= 10) {
    sum += n % 10;
  }
  return sum;
}

std::int16_t SpeedToMultiple(std::uint16_t kilobytesPerSecond) {
  return static_cast<std::int16_t>(static_cast<std::int16_t>(kilobytesPerSecond) / kSingleSpeedKilobytes);
}

}  // namespace pelorin

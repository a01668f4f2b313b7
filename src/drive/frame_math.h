// Conversions between frame counts and the units the host and the drive speak: minutes, seconds
// and frames at 75 frames a second, and speed multiples of 176 kB/s.
#pragma once

#include <cstdint>
#include <string>

#include "cd/frame_sizes.h"

namespace pelorin {

struct MsfTime {
  std::int16_t minutes = 0;
  std::int16_t seconds = 0;
  std::int16_t frames = 0;

  friend bool operator==(const MsfTime&, const MsfTime&) = default;
};

// The count is read as unsigned and the minutes wrap in their signed 16-bit field; hosts get the
// same text for any count, negative ones included (-1 reads "-28603:10:45").
MsfTime FramesToMSF(std::int32_t frames);

// "MM:SS:FF"; minutes grow past two digits rather than being clipped.
std::string FormatMSF(std::int32_t frames);

// Whole seconds, built from the wrapped minutes of FramesToMSF.
std::int32_t FramesToSeconds(std::int32_t frames);

// Sum of the decimal digits; 0 for n <= 0.
std::int32_t DigitSum(std::int32_t n);

// The drive reports speeds in kB/s; 176 kB/s is single (audio) speed. The field is read as
// signed and the fraction is dropped.
std::int16_t SpeedToMultiple(std::uint16_t kilobytesPerSecond);

}  // namespace pelorin

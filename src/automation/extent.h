// A control's size as containers exchange it: HIMETRIC units, hundredths of a millimetre.
#pragma once

#include <cstdint>

namespace pelorin::automation {

struct Extent {
  std::int32_t cx = 0;
  std::int32_t cy = 0;

  friend bool operator==(const Extent&, const Extent&) = default;
};

// A size given in screen pixels, at the 96 pixels an inch that the framework takes for the screen.
constexpr Extent ExtentFromPixels(std::int32_t width, std::int32_t height) {
  constexpr std::int32_t kHimetricPerInch = 2540;
  constexpr std::int32_t kPixelsPerInch = 96;
  const auto convert = [](std::int32_t pixels) {
    return (pixels * kHimetricPerInch + kPixelsPerInch / 2) / kPixelsPerInch;
  };
  return {convert(width), convert(height)};
}

}  // namespace pelorin::automation

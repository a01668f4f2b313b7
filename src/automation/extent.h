// A control's size as containers exchange it: HIMETRIC units, hundredths of a millimetre.
#pragma once

#include <cstdint>

namespace pelorin::automation {

struct Extent {
  std::int32_t cx = 0;
  std::int32_t cy = 0;

  friend bool operator==(const Extent&, const Extent&) = default;
};

inline constexpr std::int32_t kHimetricPerInch = 2540;
// The screen's resolution that the framework assumes for both conversions.
inline constexpr std::int32_t kPixelsPerInch = 96;

// A size given in screen pixels.
constexpr Extent ExtentFromPixels(std::int32_t width, std::int32_t height) {
  const auto convert = [](std::int32_t pixels) {
    return (pixels * kHimetricPerInch + kPixelsPerInch / 2) / kPixelsPerInch;
  };
  return {convert(width), convert(height)};
}

struct PixelSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The extent in screen pixels, rounded to the nearest: the inverse of ExtentFromPixels.
constexpr PixelSize PixelsFromExtent(const Extent& extent) {
  const auto convert = [](std::int32_t himetric) {
    return (himetric * kPixelsPerInch + kHimetricPerInch / 2) / kHimetricPerInch;
  };
  return {convert(extent.cx), convert(extent.cy)};
}
static_assert(PixelsFromExtent(ExtentFromPixels(32, 32)).width == 32);

}  // namespace pelorin::automation

#include "drive/frame_math.h"

#include <gtest/gtest.h>

#include <climits>

namespace pelorin {
namespace {

TEST(FormatMSFTest, FormatsMinutesSecondsFrames) {
  struct Case {
    std::int32_t frames;
    const char* expected;
  };
  for (const Case& c : {
           Case{0, "00:00:00"},
           Case{74, "00:00:74"},
           Case{75, "00:01:00"},
           Case{4499, "00:59:74"},
           Case{4500, "01:00:00"},
           Case{150000, "33:20:00"},
           Case{449999, "99:59:74"},
           Case{450000, "100:00:00"},
           // The minutes live in a signed 16-bit field and wrap past 32767.
           Case{147455999, "32767:59:74"},
           Case{147456000, "-32768:00:00"},
           // Negative counts are read as unsigned.
           Case{-1, "-28603:10:45"},
           Case{INT_MIN, "18466:35:23"},
       }) {
    EXPECT_EQ(FormatMSF(c.frames), c.expected) << "frames = " << c.frames;
  }
}

TEST(FramesToMSFTest, SplitsTheCount) {
  EXPECT_EQ(FramesToMSF(270149), (MsfTime{60, 1, 74}));
  EXPECT_EQ(FramesToMSF(-1), (MsfTime{-28603, 10, 45}));
}

TEST(FramesToSecondsTest, GivesWholeSecondsFromTheWrappedMinutes) {
  struct Case {
    std::int32_t frames;
    std::int32_t expected;
  };
  for (const Case& c : {Case{0, 0}, Case{74, 0}, Case{75, 1}, Case{150, 2}, Case{4499, 59}, Case{4500, 60},
                        Case{449999, 5999}, Case{-1, -28603 * 60 + 10}}) {
    EXPECT_EQ(FramesToSeconds(c.frames), c.expected) << "frames = " << c.frames;
  }
}

TEST(DigitSumTest, SumsDecimalDigitsOfPositiveNumbers) {
  struct Case {
    std::int32_t n;
    std::int32_t expected;
  };
  for (const Case& c : {Case{0, 0}, Case{-5, 0}, Case{INT_MIN, 0}, Case{7, 7}, Case{2000, 2}, Case{9999, 36},
                        Case{INT_MAX, 46}}) {
    EXPECT_EQ(DigitSum(c.n), c.expected) << "n = " << c.n;
  }
}

TEST(SpeedToMultipleTest, DividesSignedKilobytesBySingleSpeed) {
  struct Case {
    std::uint16_t kilobytes;
    std::int16_t expected;
  };
  for (const Case& c : {Case{0, 0}, Case{175, 0}, Case{176, 1}, Case{352, 2}, Case{2756, 15}, Case{7056, 40},
                        Case{0x7FFF, 186}, Case{0x8000, -186}, Case{0xFFFF, 0}}) {
    EXPECT_EQ(SpeedToMultiple(c.kilobytes), c.expected) << "kB/s = " << c.kilobytes;
  }
}

}  // namespace
}  // namespace pelorin

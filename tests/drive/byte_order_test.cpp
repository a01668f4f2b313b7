#include "drive/byte_order.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

TEST(GetByteTest, PicksBytesFromLeastSignificantAndZeroAboveTheTop) {
  struct Case {
    std::uint8_t n;
    std::uint8_t expected;
  };
  for (const Case& c : {Case{0, 0x78}, Case{1, 0x56}, Case{2, 0x34}, Case{3, 0x12}, Case{4, 0}, Case{32, 0},
                        Case{255, 0}}) {
    EXPECT_EQ(GetByte(0x12345678u, c.n), c.expected) << "n = " << int{c.n};
  }
}

TEST(ReadBigEndianTest, FirstByteIsMostSignificant) {
  const std::uint8_t allocation[] = {0x03, 0x24};
  const std::uint8_t high[] = {0xFF, 0xFE};
  EXPECT_EQ(ReadBigEndian16(allocation), 804u);
  EXPECT_EQ(ReadBigEndian16(high), 0xFFFEu);

  const std::uint8_t address[] = {0x00, 0x02, 0x49, 0xF0};
  const std::uint8_t negative[] = {0xFF, 0xFF, 0xFF, 0x6A};
  EXPECT_EQ(ReadBigEndian32(address), 150000u);
  EXPECT_EQ(ReadBigEndian32(negative), 0xFFFFFF6Au);
}

TEST(ReadBigEndianTest, InvertsGetByteLayout) {
  const std::uint32_t value = 0xA1B2C3D4u;
  const std::uint8_t bytes[] = {GetByte(value, 3), GetByte(value, 2), GetByte(value, 1), GetByte(value, 0)};
  EXPECT_EQ(ReadBigEndian32(bytes), value);
}

}  // namespace
}  // namespace pelorin

// A CUE/BIN disc in a virtual drive, read back through each real transport, frame for frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "emulator/disc/disc_image.h"
#include "emulator/drive/virtual_drive.h"
#include "transport_rig.h"

namespace pelorin::testing {
namespace {

constexpr std::int32_t kFrameBytes = 2352;
constexpr std::int32_t kTrackOneFrames = 30;
constexpr std::int32_t kDiscFrames = 75;
constexpr std::uint32_t kBlockFrames = 7;  // blocks that straddle the track boundary

// Writes a two-track sheet over a BIN of seeded noise and returns the BIN's bytes.
std::vector<std::uint8_t> WriteDisc(const std::filesystem::path& directory) {
  std::vector<std::uint8_t> bin(static_cast<std::size_t>(kDiscFrames) * kFrameBytes);
  std::mt19937 noise(2352);
  for (auto& byte : bin) byte = static_cast<std::uint8_t>(noise());
  std::ofstream(directory / "disc.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(bin.data()), static_cast<std::streamsize>(bin.size()));
  std::ofstream(directory / "disc.cue") << "FILE \"disc.bin\" BINARY\n"
                                        << "  TRACK 01 AUDIO\n"
                                        << "    INDEX 01 00:00:00\n"
                                        << "  TRACK 02 AUDIO\n"
                                        << "    INDEX 01 00:00:30\n";
  return bin;
}

class DiscReadBackTest : public ::testing::TestWithParam<RigKind> {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("pelorin_read_back_" + RigKindName(GetParam()) + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  std::filesystem::path directory_;
};

TEST_P(DiscReadBackTest, EveryFrameComesBackAsTheBinHoldsIt) {
  const auto bin = WriteDisc(directory_);
  std::string error;
  auto disc = emulator::DiscImage::FromCueSheet((directory_ / "disc.cue").string(), error);
  ASSERT_NE(disc, nullptr) << error;
  ASSERT_EQ(disc->Tracks().size(), 2u);
  ASSERT_EQ(disc->Tracks()[1].start, kTrackOneFrames);
  TransportRig rig(GetParam(), std::make_shared<emulator::VirtualDrive>(disc));
  ASSERT_TRUE(rig.Ready());

  std::vector<std::uint8_t> read;
  for (std::int32_t lba = 0; lba < kDiscFrames; lba += kBlockFrames) {
    const auto frames = static_cast<std::uint32_t>(std::min<std::int32_t>(kBlockFrames, kDiscFrames - lba));
    const std::uint8_t cdb[12] = {
        0xBE,                                  // READ CD
        0x04,                                  // expected sector type: CD-DA
        static_cast<std::uint8_t>(lba >> 24),  // starting logical block address
        static_cast<std::uint8_t>(lba >> 16),
        static_cast<std::uint8_t>(lba >> 8),
        static_cast<std::uint8_t>(lba),
        0x00,  // transfer length in frames
        0x00,
        static_cast<std::uint8_t>(frames),
        0x10,  // user data: the whole 2352 bytes of an audio frame
        0x00,  // no sub-channel
        0x00,
    };
    std::vector<std::uint8_t> block(frames * kFrameBytes);
    std::uint8_t sense[16] = {};
    ASSERT_TRUE(rig.Transport().ExecuteCommand(cdb, &rig.Drive(), 12, block.data(),
                                               static_cast<std::uint32_t>(block.size()), 0, sense, 30))
        << "LBA " << lba << ", sense key " << (sense[2] & 0x0F);
    read.insert(read.end(), block.begin(), block.end());
  }
  EXPECT_TRUE(read == bin) << "the frames read differ from the BIN";
}

INSTANTIATE_TEST_SUITE_P(BothTransports, DiscReadBackTest, ::testing::Values(RigKind::PassThrough, RigKind::Aspi),
                         [](const ::testing::TestParamInfo<RigKind>& kind) { return RigKindName(kind.param); });

}  // namespace
}  // namespace pelorin::testing

// The 95/98 family's path as a host program meets it: the probe picks ASPI, the transport finds
// the emulated WNASPI32.DLL by its own search, the library serves the virtual drive that the
// drive table names and ends every command through the transport's event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "reported_system.h"
#include "support/scoped_env.h"
#include "transport/aspi_library_location.h"
#include "transport/aspi_transport.h"
#include "transport/log_writer.h"
#include "transport/platform_probe.h"

namespace pelorin::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFrameBytes = 2352;
constexpr std::uint32_t kTrackStarts[] = {0, 30, 52};
constexpr std::uint32_t kLeadOut = 75;
constexpr std::uint32_t kFramesPerRead = 25;

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AspiUnderWine : public ::testing::Test {
 protected:
  // The library reads the drive table once, when it is first loaded, so the disc and the
  // settings are the same for every test of this program.
  static void SetUpTestSuite() {
    const ReportedSystem* system = ReportedSystemOfThisCopy();
    // One folder per process: the suite runs each test in a process of its own, side by side,
    // and a folder shared between them was emptied by one while another loaded its disc. The
    // library keeps the BIN open until the process ends, so the folder stays in the prefix's
    // temporary folder.
    folder_ = fs::temp_directory_path() / ("pelorin_aspi_stack_" + std::string(system ? system->wineVersion : "x") +
                                           "_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);

    disc_.resize(kLeadOut * kFrameBytes);
    std::mt19937 noise(98);
    std::generate(disc_.begin(), disc_.end(), [&noise] { return static_cast<char>(noise()); });
    std::ofstream(folder_ / "disc.bin", std::ios::binary).write(disc_.data(), static_cast<std::streamsize>(disc_.size()));
    std::ofstream(folder_ / "disc.cue") << "FILE \"disc.bin\" BINARY\n"
                                        << "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                        << "  TRACK 02 AUDIO\n    INDEX 01 00:00:30\n"
                                        << "  TRACK 03 AUDIO\n    INDEX 01 00:00:52\n";
    drives_.emplace("PELORIN_DRIVES", "V=virtual:" + (folder_ / "disc.cue").string());
    // No setting: the transport's own search is what is being shown.
    library_.emplace(kAspiLibrarySetting, std::nullopt);
  }
  static void TearDownTestSuite() {
    library_.reset();
    drives_.reset();
  }

  void SetUp() override {
    const ReportedSystem* system = ReportedSystemOfThisCopy();
    ASSERT_NE(system, nullptr) << kWineVersionSetting << " names no version that these tests know";
    ASSERT_EQ(SelectTransport(PlatformProbe().GetOsClass()), TransportKind::Aspi);
    ASSERT_TRUE(log_.Open((folder_ / "aspi.log").string()));
    ASSERT_TRUE(transport_.InitializeBus(&log_));
    ASSERT_TRUE(transport_.SetDriveParameters('V', &drive_))
        << "no adapter offered V:; Wine's own wnaspi32 may have been loaded instead of the emulated library";
  }

  static inline fs::path folder_;
  static inline std::string disc_;
  static inline std::optional<ScopedEnv> drives_;
  static inline std::optional<ScopedEnv> library_;

  LogWriter log_;
  AspiTransport transport_;
  DeviceAddress drive_;
};

TEST_F(AspiUnderWine, ReadsTheTableOfContentsThroughTheLibrary) {
  const std::uint8_t readToc[10] = {
      0x43,  // READ TOC/PMA/ATIP
      0x00,  // addresses as LBA
      0x00,  // format 0: the track descriptors
      0, 0, 0,
      0x00,  // from the first track
      0x00,  // allocation length, high byte
      0xFF,  // allocation length, low byte
      0x00,
  };
  std::uint8_t reply[255] = {};
  std::uint8_t sense[16] = {};
  ASSERT_TRUE(transport_.ExecuteCommand(readToc, &drive_, 10, reply, sizeof reply, 0, sense, 30))
      << "sense key " << (sense[2] & 0x0F);
  EXPECT_EQ(reply[2], 1);  // first track
  EXPECT_EQ(reply[3], 3);  // last track
  const std::uint8_t* descriptor = reply + 4;
  for (std::size_t i = 0; i < std::size(kTrackStarts); ++i, descriptor += 8) {
    EXPECT_EQ(descriptor[2], i + 1);
    EXPECT_EQ(BigEndian32(descriptor + 4), kTrackStarts[i]) << "track " << i + 1;
  }
  EXPECT_EQ(descriptor[2], 0xAA);  // the lead-out
  EXPECT_EQ(BigEndian32(descriptor + 4), kLeadOut);
}

TEST_F(AspiUnderWine, ReadsEveryAudioFrameAsTheImageHoldsIt) {
  std::string read;
  for (std::uint32_t lba = 0; lba < kLeadOut; lba += kFramesPerRead) {
    const std::uint8_t readCd[12] = {
        0xBE,  // READ CD
        0x04,  // expected sector type: CD-DA
        static_cast<std::uint8_t>(lba >> 24),
        static_cast<std::uint8_t>(lba >> 16),
        static_cast<std::uint8_t>(lba >> 8),
        static_cast<std::uint8_t>(lba),
        0x00,  // transfer length in frames
        0x00,
        static_cast<std::uint8_t>(kFramesPerRead),
        0x10,  // user data: all 2352 bytes of an audio frame
        0x00,  // no sub-channel
        0x00,
    };
    std::string block(kFramesPerRead * kFrameBytes, '\0');
    std::uint8_t sense[16] = {};
    ASSERT_TRUE(transport_.ExecuteCommand(readCd, &drive_, 12, block.data(), static_cast<std::uint32_t>(block.size()),
                                          0, sense, 30))
        << "LBA " << lba << ", sense key " << (sense[2] & 0x0F);
    read += block;
  }
  EXPECT_TRUE(read == disc_) << "the frames read differ from the BIN";
}

TEST_F(AspiUnderWine, LogsTheSearchInTextModeLines) {
  log_.Close();
  const std::string separator = std::string(55, '-') + "\r\n";
  EXPECT_EQ(ReadBytes(folder_ / "aspi.log"), "ASPI Successfully Loaded.\r\n" + separator +
                                                 "Setting SCSI Paramters V:  \r\n"
                                                 "Found SCSI Paramters - HA:0 Target:0 LUN:0\r\n" +
                                                 separator);
}

}  // namespace
}  // namespace pelorin::testing

#include "bin_fixtures.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cd/frame_sizes.h"
#include "emulator/disc/disc_image.h"
#include "scratch_folder.h"

namespace pelorin::fuzzing {
namespace {

// Distinct bytes in every frame, so that a read from the wrong offset shows.
void WriteBin(const std::string& name, std::size_t frames, std::size_t extraBytes = 0) {
  std::vector<std::uint8_t> bytes(frames * kFrameBytes + extraBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 2352);
  WriteScratchFile(name, bytes);
}

constexpr std::string_view kSheet =
    "FILE \"one.bin\" BINARY\n"
    "  TRACK 01 AUDIO\n"
    "    INDEX 01 00:00:00\n"
    "FILE \"two.bin\" BINARY\n"
    "  TRACK 02 AUDIO\n"
    "    FLAGS DCP\n"
    "    INDEX 00 00:00:00\n"
    "    INDEX 01 00:00:02\n";

}  // namespace

void WriteBinFixtures() {
  std::filesystem::create_directories(ScratchFolder() / "sub");
  WriteBin("one.bin", 3);
  WriteBin("two.bin", 5);
  WriteBin("sub/three.bin", 2);
  WriteBin("odd.bin", 0, 1000);
  WriteScratchFile("disc.cue", {reinterpret_cast<const std::uint8_t*>(kSheet.data()), kSheet.size()});
}

}  // namespace pelorin::fuzzing

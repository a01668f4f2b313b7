// Sheets of tests/data/emulator, whose BINs are not stored: a test writes one beside its copy
// of the sheet, every frame different, so that a frame from the wrong place shows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emulator/disc/disc_image.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {

inline std::shared_ptr<const DiscImage> FixtureSheet(const TempFolder& folder, const std::string& name,
                                                     std::int32_t frames) {
  std::vector<std::uint8_t> bin(static_cast<std::size_t>(frames) * 2352);
  for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = static_cast<std::uint8_t>((i / 2352) * 31 + i % 251);
  folder.WriteBytes(name + ".bin", bin);
  const std::string sheet = ReadText(std::filesystem::path(PELORIN_TEST_DATA_DIR) / "emulator" / (name + ".cue"));
  std::string error;
  auto disc = DiscImage::FromCueSheet(folder.Write(name + ".cue", sheet), error);
  EXPECT_NE(disc, nullptr) << error;
  return disc;
}

}  // namespace pelorin::emulator::testing

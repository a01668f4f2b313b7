// The disc most emulator tests run on: two audio tracks (the second with a pregap and digital
// copy permitted) and a data track, built synthetically.
#pragma once

#include <memory>

#include "emulator/disc/disc_image.h"
#include "emulator/drive/virtual_drive.h"

namespace pelorin::emulator::testing {

// Track 1: LBA 0-1999. Track 2: pregap 2000-2149, start 2150, end 3650. Track 3 (data): 3650-4649.
inline std::shared_ptr<const DiscImage> MixedDisc() {
  return DiscImage::Synthetic({.tracks = {{.frames = 2000},
                                          {.frames = 1500, .copyPermitted = true, .pregapFrames = 150},
                                          {.frames = 1000, .data = true}},
                               .seed = 7});
}

inline std::vector<std::uint8_t> StreamBytes(const DiscImage& disc, std::int64_t offset, std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  disc.ReadStream(offset, bytes.data(), bytes.size());
  return bytes;
}

}  // namespace pelorin::emulator::testing

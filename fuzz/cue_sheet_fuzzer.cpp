// The CUE sheet parser on arbitrary sheets, beside BIN files that FILE lines can name. A sheet
// that loads is then read at every track's edges, where a wrong layout would read astray, with
// the Q sub-channel there, and its texts are made into CD-Text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bin_fixtures.h"
#include "cd/frame_sizes.h"
#include "emulator/disc/cd_text_packs.h"
#include "emulator/disc/cue_sheet.h"
#include "emulator/handlers/q_frames.h"
#include "scratch_folder.h"

namespace {

void ReadAround(const pelorin::emulator::DiscImage& disc, std::int32_t lba) {
  std::uint8_t frame[pelorin::kFrameBytes];
  for (const std::int32_t at : {lba - 1, lba}) {
    if (disc.TrackAt(at) != nullptr) pelorin::emulator::QFrameAt(disc, {}, at);
    disc.ReadStream(static_cast<std::int64_t>(at) * pelorin::kFrameBytes, frame, sizeof frame);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pelorin::fuzzing::WriteBinFixtures();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string sheet = pelorin::fuzzing::WriteScratchFile("input.cue", {data, size});
  std::string error;
  const auto disc = pelorin::emulator::ParseCueSheet(sheet, error);
  if (disc == nullptr) return 0;
  pelorin::emulator::CdTextPacks(disc->Metadata().text, disc->Tracks());
  for (const auto& track : disc->Tracks()) {
    ReadAround(*disc, track.pregapStart);
    ReadAround(*disc, track.start);
    ReadAround(*disc, track.end);
  }
  return 0;
}

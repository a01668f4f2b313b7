// The database's answer as any server might send it. The disc expected is the one the input's
// first chunk names (a fixed one for an input shorter than a chunk's header), so that most
// mutations still meet chunks the parser must read rather than refuse at once.
//
// Whatever the parser accepts must be the input exactly: written out again from what was read,
// the pressings give back every byte, so nothing was skipped, invented or read twice.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "ripper/accuraterip/accurate_rip_response.h"

namespace {

using pelorin::ripper::AccurateRipDiscId;

std::uint32_t Word(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void Put(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AccurateRipDiscId expected{.audioTracks = 2, .id1 = 0x0012abcd, .id2 = 0x00ef5678, .cddb = 0x9a0bcd0b};
  if (size >= pelorin::ripper::kAccurateRipChunkHeaderBytes) {
    expected = {.audioTracks = data[0], .id1 = Word(data + 1), .id2 = Word(data + 5), .cddb = Word(data + 9)};
  }
  const auto response = pelorin::ripper::ParseAccurateRipResponse(std::span(data, size), expected);
  if (!response.Ok()) {
    if (response.Error().empty()) std::abort();
    return 0;
  }
  std::vector<std::uint8_t> written;
  for (const auto& pressing : response->pressings) {
    if (pressing.id1 != expected.id1 || pressing.id2 != expected.id2 || pressing.cddb != expected.cddb ||
        static_cast<int>(pressing.tracks.size()) != expected.audioTracks) {
      std::abort();
    }
    written.push_back(static_cast<std::uint8_t>(pressing.tracks.size()));
    Put(written, pressing.id1);
    Put(written, pressing.id2);
    Put(written, pressing.cddb);
    for (const auto& track : pressing.tracks) {
      written.push_back(track.confidence);
      Put(written, track.crc);
      Put(written, track.crc450);
    }
  }
  if (written.size() != size || !std::equal(written.begin(), written.end(), data)) std::abort();
  return 0;
}

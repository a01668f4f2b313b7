#include "ripper/accuraterip/accurate_rip_response.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace pelorin::ripper {
namespace {

std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::string Count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The disc a chunk names, as the file name writes it.
std::string DiscText(unsigned tracks, std::uint32_t id1, std::uint32_t id2, std::uint32_t cddb) {
  char text[40];
  std::snprintf(text, sizeof text, "%03u-%08" PRIx32 "-%08" PRIx32 "-%08" PRIx32, tracks, id1, id2, cddb);
  return text;
}

}  // namespace

Result<AccurateRipResponse> ParseAccurateRipResponse(std::span<const std::uint8_t> bytes,
                                                     const AccurateRipDiscId& expected) {
  using Answer = Result<AccurateRipResponse>;
  // No disc has more tracks than 99; an identifier that says otherwise could match no real chunk.
  if (expected.audioTracks < 1 || expected.audioTracks > 99) {
    return Answer::Fail("no disc has " + std::to_string(expected.audioTracks) + " audio tracks");
  }
  if (bytes.empty()) return Answer::Fail("the answer is empty");
  if (bytes.size() > kMaxAccurateRipResponseBytes) {
    return Answer::Fail("the answer is larger than " + Count(kMaxAccurateRipResponseBytes, "byte"));
  }
  AccurateRipResponse response;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t number = response.pressings.size() + 1;
    const std::size_t left = bytes.size() - at;
    if (left < kAccurateRipChunkHeaderBytes) {
      if (number == 1) return Answer::Fail("the answer is " + Count(left, "byte") + ", too short for a pressing");
      return Answer::Fail("after pressing " + std::to_string(number - 1) + " the answer has " + Count(left, "byte") +
                          " more, too few for another");
    }
    const std::uint8_t* header = bytes.data() + at;
    AccurateRipPressing pressing{.id1 = ReadLittleEndian32(header + 1),
                                 .id2 = ReadLittleEndian32(header + 5),
                                 .cddb = ReadLittleEndian32(header + 9),
                                 .tracks = {}};
    // The file is named by these numbers, so a chunk that carries others means the server sent
    // another disc's file, or a damaged one. Skipping that chunk would still trust the rest of
    // an answer already shown to be wrong, so none of it is taken.
    if (header[0] != expected.audioTracks || pressing.id1 != expected.id1 || pressing.id2 != expected.id2 ||
        pressing.cddb != expected.cddb) {
      return Answer::Fail("pressing " + std::to_string(number) + " is for another disc (" +
                          DiscText(header[0], pressing.id1, pressing.id2, pressing.cddb) + ")");
    }
    const std::size_t chunkBytes = kAccurateRipChunkHeaderBytes + kAccurateRipTrackEntryBytes * header[0];
    if (left < chunkBytes) {
      return Answer::Fail("the answer ends inside pressing " + std::to_string(number) + " (" +
                          std::to_string(left) + " of its " + Count(chunkBytes, "byte") + ")");
    }
    const std::uint8_t* entry = header + kAccurateRipChunkHeaderBytes;
    for (int track = 0; track < header[0]; ++track, entry += kAccurateRipTrackEntryBytes) {
      pressing.tracks.push_back({.confidence = entry[0],
                                 .crc = ReadLittleEndian32(entry + 1),
                                 .crc450 = ReadLittleEndian32(entry + 5)});
    }
    response.pressings.push_back(std::move(pressing));
    at += chunkBytes;
  }
  return response;
}

}  // namespace pelorin::ripper

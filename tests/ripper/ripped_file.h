// A file of a rip that went as it should, for the tests of the rip's record and its reports to
// change one thing of.
#pragma once

#include <cstdint>
#include <string>

#include "ripper/record/rip_summary.h"

namespace pelorin::testing {

inline ripper::FileResult RippedFile(int number, std::int32_t frames) {
  ripper::FileResult file;
  file.planned.number = number;
  file.planned.start = 1000;
  file.planned.end = 1000 + frames;
  file.planned.path = "/m/t" + std::to_string(number) + ".wav";
  ripper::FileProgress progress;
  progress.start = 1000;
  progress.end = 1000 + frames;
  progress.reached = progress.end;
  progress.ended = true;
  file.progress = progress;
  file.frames = static_cast<std::uint32_t>(frames);
  file.crc32 = 0x0000ABCDu;
  file.accurateRipV1 = 0x12345678u;
  file.accurateRipV2 = 0x9ABCDEF0u;
  file.place.kind = ripper::FilePlace::Kind::Final;
  file.writtenAs = file.planned.path.string();
  return file;
}

}  // namespace pelorin::testing

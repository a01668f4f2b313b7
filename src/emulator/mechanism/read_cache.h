// The drive's audio cache: what its last media read left in the buffer, the frames it read ahead
// included. A read of frames the cache holds is answered from it, without the disc: the bytes
// come back as that media read took them, a shift or bad samples and all.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "emulator/disc/disc_image.h"

namespace pelorin::emulator {

// How one media read took the stream: where it landed and which read it was.
struct MediaPass {
  std::int32_t shiftBytes = 0;
  std::uint32_t serial = 0;
};

class ReadCache {
 public:
  // The pass behind the frames [first, end) of this disc, when the cache holds them all.
  std::optional<MediaPass> Holds(const std::shared_ptr<const DiscImage>& disc, std::int32_t first,
                                 std::int32_t end) const;
  // After a media read that delivered [first, end): the cache keeps its last frames and reads on
  // from `end` until it holds `capacity` frames or reaches `readAheadEnd`. Whatever it held
  // before is gone. Returns where the read-ahead ended.
  std::int32_t Fill(const std::shared_ptr<const DiscImage>& disc, std::int32_t first, std::int32_t end,
            std::int32_t readAheadEnd, std::uint16_t capacity, MediaPass pass);

 private:
  // A disc taken out and another put in never answers from this one's frames.
  std::weak_ptr<const DiscImage> disc_;
  std::int32_t first_ = 0;
  std::int32_t end_ = 0;
  MediaPass pass_;
};

}  // namespace pelorin::emulator

// The drive's audio cache: what its last media read left in the buffer, and the frames the drive
// goes on reading ahead into it. A read of frames the cache holds is answered from it, without
// the disc: the bytes come back as that media read took them, a shift or bad samples and all.
//
// The read-ahead runs on the drive's clock and only while the drive has nothing else to do, as a
// real drive's does: it has read the frames that the time since it began allows, a read of
// frames it is on its way to waits only for those, and anything else that needs the optics
// ends it where it has got to (DriveState::StopReadAhead, the timing model's WaitForReadAhead).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "emulator/disc/disc_image.h"
#include "emulator/mechanism/clock.h"

namespace pelorin::emulator {

// How one media read took the stream: where it landed and which read it was.
struct MediaPass {
  std::int32_t shiftBytes = 0;
  std::uint32_t serial = 0;
};

class ReadCache {
 public:
  // The pass behind the frames [first, end) of this disc, when the cache holds them all now.
  std::optional<MediaPass> Holds(const std::shared_ptr<const DiscImage>& disc, std::int32_t first,
                                 std::int32_t end) const;
  // Whether [first, end) lies within what the cache holds and what its read-ahead will reach.
  bool Covers(const std::shared_ptr<const DiscImage>& disc, std::int32_t first, std::int32_t end) const;

  // After a media read that delivered [first, end), finished at `now`: the cache keeps its last
  // frames and the drive reads on from `end` until the cache holds `capacity` frames or it
  // reaches `readAheadEnd`. Whatever it held before is gone.
  void Fill(const std::shared_ptr<const DiscImage>& disc, std::int32_t first, std::int32_t end,
            std::int32_t readAheadEnd, std::uint16_t capacity, MediaPass pass, Clock::TimePoint now);

  bool ReadingAhead() const { return end_ < target_; }
  // The read-ahead has read [End(), frame) since ReadingFrom() and is reading frame End() now.
  std::int32_t End() const { return end_; }
  std::int32_t Target() const { return target_; }
  Clock::TimePoint ReadingFrom() const { return since_; }
  // The read-ahead has got to `frame`, which it finished at `at`; it goes on from there.
  void Reached(std::int32_t frame, Clock::TimePoint at);
  // The read-ahead ends at `frame`: the cache holds what was read before it.
  void StopAt(std::int32_t frame);

 private:
  bool SameDisc(const std::shared_ptr<const DiscImage>& disc) const;

  // A disc taken out and another put in never answers from this one's frames.
  std::weak_ptr<const DiscImage> disc_;
  std::int32_t first_ = 0;
  std::int32_t end_ = 0;     // held: [first_, end_)
  std::int32_t target_ = 0;  // the read-ahead's end; end_ when it does not run
  Clock::TimePoint since_{};
  MediaPass pass_;
};

}  // namespace pelorin::emulator

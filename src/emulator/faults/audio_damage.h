// Damaged audio: which bytes of the disc's stream a media read gets wrong, what it delivers in
// their place, and the C2 pointers the drive reports for them. The damage sits on the disc, so a
// read that lands elsewhere (an offset, jitter) carries it to another place in its buffer.
#pragma once

#include <cstdint>

#include "emulator/faults/fault_plan.h"
#include "emulator/profile/drive_profile.h"

namespace pelorin::emulator {

inline constexpr std::uint16_t kC2PointerBytes = 294;   // one bit per byte of a frame
inline constexpr std::uint16_t kC2AndBlockBytes = 296;  // and the block error byte, and a pad byte

// One media read: unstable damage differs from one read's serial number to the next.
class DamagedRead {
 public:
  DamagedRead(const FaultPlan& plan, std::uint32_t serial) : plan_(plan), serial_(serial) {}

  // Puts wrong values into the damaged bytes among bytes, which hold the stream from `offset`.
  void Corrupt(std::int64_t offset, std::uint8_t* bytes, std::uint32_t length) const;
  // The error field of READ CD for the 2352 bytes delivered from stream byte `offset`:
  // kC2PointerBytes of pointers (bit 7 of the first byte flags the first byte), and for
  // kC2AndBlockBytes the OR of them all and a zero pad byte.
  void ErrorField(C2Quality quality, std::int64_t offset, std::uint8_t* field, std::uint16_t length) const;

 private:
  bool Damaged() const { return !plan_.unstable.empty() || !plan_.corrupt.empty(); }

  const FaultPlan& plan_;
  std::uint32_t serial_;
};

}  // namespace pelorin::emulator

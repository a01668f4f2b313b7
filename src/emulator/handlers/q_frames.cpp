/*
 * Computes the Q frame of one address from the disc's layout and codes, keeping no state between
 * calls. QFrameAt first picks what the frame carries, a catalogue number, an ISRC or the position,
 * and the helpers write it into a zeroed frame. The control byte is added next and the CRC last,
 * because it covers the ten bytes before it. Listed damage touches the CRC alone, so the data of
 * such a frame still reads correctly.
 */
#include "emulator/handlers/q_frames.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "cd/frame_sizes.h"
#include "emulator/disc/subcode_crc.h"

namespace pelorin::emulator {
namespace {

constexpr std::uint8_t kAdrPosition = 1;
constexpr std::uint8_t kAdrCatalog = 2;
constexpr std::uint8_t kAdrIsrc = 3;
constexpr std::int32_t kModeCycle = 100;
constexpr std::int32_t kCatalogFrame = 25;
constexpr std::int32_t kIsrcFrame = 75;
constexpr std::int32_t kFramesBeforeProgramArea = 150;

// Holds for 0 to 99: 42 becomes 0x42. Larger values would spill out of the tens digit, so callers
// reduce them first.
std::uint8_t Bcd(std::int32_t value) { return static_cast<std::uint8_t>((value / 10) << 4 | value % 10); }

// Minutes past 99 wrap round, as the two digits of a Q frame do.
void PutMsf(std::uint8_t* at, std::int32_t frames) {
  at[0] = Bcd(frames / kFramesPerMinute % 100);
  at[1] = Bcd(frames / kFramesPerSecond % 60);
  at[2] = Bcd(frames % kFramesPerSecond);
}

// Such frames must not give up their position to a code, even when their number falls on a code
// slot.
bool BeginsIndex(const Track& track, std::int32_t lba) {
  return lba == track.pregapStart || lba == track.start ||
         std::any_of(track.laterIndexes.begin(), track.laterIndexes.end(),
                     [lba](const IndexMark& mark) { return mark.lba == lba; });
}

// The range excludes endFrame. A fault from 100 to 125 with every = 10 hits 100, 110 and 120.
// Testing every <= 1 first makes 0 mean each frame and keeps the modulo from dividing by zero.
bool Damaged(const std::vector<BadQCrcFault>& damage, std::int32_t lba) {
  return std::any_of(damage.begin(), damage.end(), [lba](const BadQCrcFault& fault) {
    return lba >= fault.firstFrame && lba < fault.endFrame &&
           (fault.every <= 1 || static_cast<std::uint32_t>(lba - fault.firstFrame) % fault.every == 0);
  });
}

// Fills the nine data bytes from the most significant bit on.
class DataBits {
 public:
  explicit DataBits(QFrame& q) : q_(q) {}
  void Put(unsigned value, int width) {
    for (int bit = width - 1; bit >= 0; --bit, ++at_) {
      // Bits are only ever set, so the frame must start zeroed. The offset of 1 skips the control
      // byte; putting 5 in four bits first gives q[1] = 0x50.
      if ((value >> bit & 1) != 0) q_[1 + at_ / 8] |= static_cast<std::uint8_t>(0x80 >> (at_ % 8));
    }
  }

 private:
  QFrame& q_;
  int at_ = 0;
};

void PutCatalog(QFrame& q, const std::string& catalog) {
  DataBits bits(q);
  for (const char digit : catalog) bits.Put(static_cast<unsigned>(digit - '0'), 4);
}

// Six bits for each of the first five characters ('0' is 0, 'A' is 17) and a BCD digit for each
// of the seven others, with two zero bits between.
void PutIsrc(QFrame& q, const std::string& isrc) {
  DataBits bits(q);
  for (std::size_t i = 0; i < 5; ++i) bits.Put(static_cast<unsigned>(isrc[i] - '0'), 6);
  bits.Put(0, 2);
  // The code ends after 30 + 2 + 28 = 60 bits, within q[8], which leaves q[9] free for the frame
  // count.
  for (std::size_t i = 5; i < 12; ++i) bits.Put(static_cast<unsigned>(isrc[i] - '0'), 4);
}

}  // namespace

QFrame QFrameAt(const DiscImage& disc, const std::vector<BadQCrcFault>& damage, std::int32_t lba) {
  const Track& track = *disc.TrackAt(lba);
  const std::int32_t absolute = lba + kFramesBeforeProgramArea;
  const int index = track.IndexAt(lba);
  const bool mayCarryCode = !BeginsIndex(track, lba);
  const std::string& catalog = disc.Metadata().catalog;
  QFrame q = {};
  std::uint8_t adr = kAdrPosition;
  // Address 75 has absolute time 225, and 225 % 100 = 25, so it is a catalogue slot; address 25
  // (absolute 175) is an ISRC slot. Without the matching code, a slot falls through to the
  // position.
  if (mayCarryCode && absolute % kModeCycle == kCatalogFrame && !catalog.empty()) {
    adr = kAdrCatalog;
    PutCatalog(q, catalog);
  } else if (mayCarryCode && absolute % kModeCycle == kIsrcFrame && index >= 1 && !track.isrc.empty()) {
    adr = kAdrIsrc;
    PutIsrc(q, track.isrc);
  } else {
    q[1] = Bcd(track.number);
    q[2] = Bcd(index);
    // The absolute value makes the time count down in the pregap: one frame before the start gives
    // 1. q[6] stays zero between the two times.
    PutMsf(&q[3], std::abs(lba - track.start));
    PutMsf(&q[7], absolute);
  }
  // Position frames already have this value from PutMsf. At address 175 the absolute time is 325,
  // giving 0x25.
  if (adr != kAdrPosition) q[9] = Bcd(absolute % kFramesPerSecond);  // AFRAME keeps counting
  q[0] = static_cast<std::uint8_t>(track.Control() << 4 | adr);
  std::uint16_t crc = SubcodeCrc(q.data(), 10);
  // Flipping one bit of the computed CRC is certain to make it disagree with the data.
  if (Damaged(damage, lba)) crc = static_cast<std::uint16_t>(crc ^ 0x0001);
  q[10] = static_cast<std::uint8_t>(crc >> 8);
  q[11] = static_cast<std::uint8_t>(crc);
  return q;
}

}  // namespace pelorin::emulator

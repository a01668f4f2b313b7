/*
 * Decides which sub-channel form a READ CD may have and builds its bytes for one frame.
 * SubChannelSelected checks the request against the drive's capabilities, and SubChannelOfFrame
 * then draws on QFrameAt for the forms that carry Q, so a CRC damaged there shows up in both.
 */
#include "emulator/handlers/read_cd_subchannel.h"

#include <algorithm>

#include "emulator/handlers/q_frames.h"

namespace pelorin::emulator {
namespace {

constexpr std::uint32_t kRawBytes = 96;
constexpr std::uint32_t kFormattedQBytes = 16;

}  // namespace

// SubChannel::None is a valid request for no bytes, while an empty result makes ReadCd refuse the
// command. Formatted Q needs no capability bit, and corrected R-W needs both.
std::optional<SubChannel> SubChannelSelected(std::uint8_t byte10, const DriveProfile& profile) {
  const bool readsRw = profile.Has(5, 2);
  const bool correctsRw = profile.Has(5, 3);
  switch (byte10 & 0x07) {
    case 0: return SubChannel::None;
    case 1: return readsRw ? std::optional(SubChannel::RawPw) : std::nullopt;
    case 2: return SubChannel::FormattedQ;
    case 4: return readsRw && correctsRw ? std::optional(SubChannel::CorrectedRw) : std::nullopt;
    default: return std::nullopt;
  }
}

SubChannelData SubChannelOfFrame(const DiscImage& disc, const FaultPlan& faults, std::int32_t lba,
                                 SubChannel selection) {
  SubChannelData data;
  switch (selection) {
    case SubChannel::None:
      break;
    case SubChannel::RawPw: {
      const QFrame q = QFrameAt(disc, faults.badQCrc, lba);
      const bool pause = disc.TrackAt(lba)->IndexAt(lba) == 0;
      for (std::uint32_t i = 0; i < kRawBytes; ++i) {
        // Spreads twelve Q bytes over 96 symbols, one bit each: symbol 9 takes bit 6 of q[1].
        const bool qBit = (q[i / 8] >> (7 - i % 8) & 1) != 0;
        data.bytes[i] = static_cast<std::uint8_t>((pause ? 0x80 : 0) | (qBit ? 0x40 : 0));
      }
      data.length = kRawBytes;
      break;
    }
    case SubChannel::FormattedQ: {
      const QFrame q = QFrameAt(disc, faults.badQCrc, lba);
      std::copy(q.begin(), q.end(), data.bytes.begin());
      // The length exceeds the twelve copied bytes; the last four are zeros from the initialised
      // array.
      data.length = kFormattedQBytes;
      break;
    }
    case SubChannel::CorrectedRw:
      data.length = kRawBytes;
      break;
  }
  return data;
}

}  // namespace pelorin::emulator

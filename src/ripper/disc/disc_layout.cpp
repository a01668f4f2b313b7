#include "ripper/disc/disc_layout.h"

#include "control/pelorin_ctrl.h"
#include "drive/cd_drive.h"

namespace pelorin::ripper {

std::optional<DiscLayout> ReadDiscLayout(CPelorinCtrl& control) {
  const bool loaded = control.IsMediaLoaded();
  // A disc may start its numbering above 1 (tracks 4 to 6 of a longer one); the control's last
  // number is the last track, not a count.
  const std::int16_t first = loaded ? control.FirstTrackNumber() : 0;
  const std::int16_t last = loaded ? control.GetNumberOfTracks() : 0;
  if (first < 1 || first > last) return std::nullopt;
  DiscLayout disc;
  const TableOfContents& toc = control.OpenedDrive()->GetTableOfContents();
  for (std::int16_t number = first; number <= last; ++number) {
    disc.tracks.push_back({.number = number,
                           .start = control.GetTrackStartFrame(number),
                           .length = control.GetTrackLengthFrames(number),
                           .audio = control.IsTrackAudio(number),
                           .copyPermitted = !control.IsTrackCopyProhibited(number),
                           .preEmphasis = toc.HasPreEmphasis(number),
                           .fourChannels = toc.HasFourChannels(number)});
  }
  // The number after the last track is the lead-out's.
  disc.leadOut = control.GetTrackStartFrame(static_cast<std::int16_t>(last + 1));
  return disc;
}

}  // namespace pelorin::ripper

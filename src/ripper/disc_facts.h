// The toc command's door into the ripper: what a disc says of itself and what it is known by,
// read as a rip reads them but without ripping anything.
#pragma once

#include <optional>
#include <string>

#include "ripper/disc/disc_layout.h"
#include "ripper/disc/disc_pregaps.h"
#include "ripper/disc/disc_tags.h"

namespace pelorin {
class CPelorinCtrl;
}

namespace pelorin::ripper {

struct DiscFacts {
  std::string cddbId;                        // eight digits, as other tools write it
  std::optional<std::string> musicBrainzId;  // nothing for a disc without audio
  bool scanned = false;                      // the sub-channel was read for what follows
  DiscPregaps pregaps;                       // the Q sub-channel's pregaps, catalogue number and ISRCs
  DiscTags cdText;                           // no source when the disc has no CD-Text
};

// The identifiers and the disc's CD-Text from the open drive, which needs no audio read; with
// `scan`, also the pregaps, catalogue number and ISRCs from a score of sub-channel reads a track.
DiscFacts ReadDiscFacts(CPelorinCtrl& control, const DiscLayout& disc, bool scan);

}  // namespace pelorin::ripper

// The offset commands' door into the ripper: the drive's read offset found from a disc the
// AccurateRip database knows, and the offsets remembered for drive models between runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ripper/disc/disc_layout.h"
#include "ripper/offset/offset_choice.h"
#include "ripper/offset/offset_search.h"

namespace pelorin {
class CPelorinCtrl;
}

namespace pelorin::ripper {

struct OffsetFound {
  DriveModel model;
  OffsetSearchResult search;                // agreed may be empty: then nothing is remembered
  std::optional<std::string> remembered;    // the file the agreed offset was saved in
};

struct OffsetNotFound {
  enum class Kind {
    NoAudio,         // nothing on the disc to look up
    NotInDatabase,   // nobody has ripped the disc, so nothing names the offset
    NotAsked,        // the database could not be asked
    NoDrive,         // the drive could not be opened
    SearchFailed,    // the tracks could not be read
  };
  Kind kind = Kind::NoAudio;
  std::string reason;
};

struct OffsetFindOutcome {
  std::optional<OffsetNotFound> failure;   // set: found is empty
  OffsetFound found;
};

// Reads a few tracks of the disc once each and searches up to `maxOffset` samples either way;
// an offset they agree on is remembered for the drive's model.
OffsetFindOutcome FindDriveOffset(CPelorinCtrl& control, const DiscLayout& disc, std::int32_t maxOffset,
                                  const Warn& warn);

}  // namespace pelorin::ripper

// What the drive's Q sub-channel says of a disc beyond its table of contents: where each audio
// track's index 0 begins (and whether frames before track 1, a hidden track, are its pregap), the
// disc's catalogue number and each track's ISRC.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ripper/disc/disc_codes.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/disc/pregap_search.h"

namespace pelorin {
class CDDrive;
}

namespace pelorin::ripper {

struct DiscPregaps : DiscCodes {
  int reads = 0;
  int undecided = 0;                   // tracks whose pregap damage hid
};

// A QReader over the drive: READ CD of the frame's formatted Q, decoded.
QReader DriveQReader(CDDrive& drive);

DiscPregaps FindDiscPregaps(const QReader& read, const DiscLayout& disc);

}  // namespace pelorin::ripper

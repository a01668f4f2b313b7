// What the drive's Q sub-channel says of a disc beyond its table of contents: where each audio
// track's index 0 begins (and whether frames before track 1, a hidden track, are its pregap),
// where its INDEX 02 and later begin, the disc's catalogue number and each track's ISRC.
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

class QTrail;

struct DiscPregaps : DiscCodes {
  int reads = 0;                       // sub-channel reads sent to the drive, of a frame or a run
  int undecided = 0;                   // tracks whose pregap damage hid
  bool withAudio = false;              // decided from the Q that came with the audio
};

// Readers over the drive: READ CD of the frames' formatted Q, decoded.
QReader DriveQReader(CDDrive& drive);
QRunReader DriveQRunReader(CDDrive& drive);

// Where `trail` saw every frame around a boundary, a track or the disc, it decides from those
// frames alone and sends nothing; elsewhere `read` is searched, near each boundary. A trail
// whose frames mostly fail their CRC (a drive that returns no true Q with its audio) is not
// used. What damage hid is said in `unseen`. `runs`, when given, reads a run of frames at once
// where the codes are looked for; without it they are read one by one.
DiscPregaps FindDiscPregaps(const QReader& read, const DiscLayout& disc, const QTrail* trail = nullptr,
                            const QRunReader& runs = {});

}  // namespace pelorin::ripper

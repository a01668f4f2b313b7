#include "ripper/disc_facts.h"

#include "control/pelorin_ctrl.h"
#include "drive/cd_drive.h"
#include "ripper/disc/cddb_id.h"
#include "ripper/disc/disc_texts.h"
#include "ripper/musicbrainz/musicbrainz_disc_id.h"

namespace pelorin::ripper {

DiscFacts ReadDiscFacts(CPelorinCtrl& control, const DiscLayout& disc, bool scan) {
  DiscFacts facts;
  // The control's property drops a leading zero.
  facts.cddbId = CddbIdText(control.GetMediaCDDBID());
  if (const auto toc = MusicBrainzTocOf(disc)) facts.musicBrainzId = MusicBrainzDiscId(*toc);
  CDDrive& drive = *control.OpenedDrive();
  facts.scanned = scan;
  if (scan) facts.pregaps = FindDiscPregaps(DriveQReader(drive), disc, nullptr, DriveQRunReader(drive));
  facts.cdText = ReadDiscTexts(drive, disc);
  return facts;
}

}  // namespace pelorin::ripper

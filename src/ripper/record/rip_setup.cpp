/*
 * Copies into a RipSetup what the control, its open drive and the disc's layout tell, turning each
 * into the form the record keeps.
 */
#include "ripper/record/rip_setup.h"

#include "control/pelorin_ctrl.h"
#include "drive/cd_drive.h"
#include "ripper/disc/cddb_id.h"
#include "ripper/musicbrainz/musicbrainz_disc_id.h"

namespace pelorin::ripper {
namespace {

// INQUIRY texts are fixed-width fields padded with blanks.
std::string WithoutPadding(std::string text) {
  // For a text of blanks alone, or an empty one, the search gives npos, and adding 1 wraps it to
  // 0, so everything is erased. "AB  " finds 1 and is cut at 2.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::string_view JitterModeName(eJitterMode mode) {
  switch (mode) {
    case None: return "none";
    case OnError: return "onerror";
    case Always: return "always";
  }
  // Reached only by a value outside the three enumerators.
  return "unknown";
}

void DescribeSetup(CPelorinCtrl& control, const DiscLayout& disc, std::int16_t speed, RipSetup& setup) {
  if (CDDrive* drive = control.OpenedDrive(); drive != nullptr) {
    // With no drive open, vendor and product keep what the setup already held.
    setup.vendor = WithoutPadding(drive->GetVendor());
    setup.product = WithoutPadding(drive->GetProduct());
  }
  setup.jitterMode = JitterModeName(control.GetJitterMode());
  setup.overlap = control.GetJitterOverLap();
  setup.blocks = control.GetBlocks();
  setup.retries = control.GetReadRetries();
  setup.speed = speed;
  setup.cddbId = CddbIdText(control.GetMediaCDDBID());
  if (const auto toc = MusicBrainzTocOf(disc)) setup.musicBrainzId = MusicBrainzDiscId(*toc);
}

}  // namespace pelorin::ripper

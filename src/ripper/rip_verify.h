// The verify command's door into the ripper: the files of an earlier rip, found through its cue
// sheet (or its folder's sheet, log and files), their checksums taken again and judged by the
// database as a rip judges its own, so that yesterday's files prove what they held.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ripper/accuraterip/accurate_rip_verdict.h"
#include "ripper/accuraterip/other_pressings.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/record/rip_summary.h"
#include "ripper/result.h"
#include "ripper/rip_disc.h"

namespace pelorin::ripper {

struct VerifyRequest {
  std::filesystem::path target;  // a cue sheet, or the folder of a rip
  std::string version;           // for the User-Agent
  // Mend what the CUETools database finds damaged from an entry's parity, and write it only once
  // the mended audio is confirmed.
  bool repair = false;
};

// What a verify asked to repair did.
struct VerifyRepair {
  bool written = false;
  std::vector<std::string> files;  // the files rewritten, as the sheet names them
  std::string confirmedBy;         // written: what confirmed the mended audio
  std::string why;                 // not written: why; the files are as they were
};

struct VerifiedTrack {
  int number = 0;
  std::string file;                 // the file its INDEX 01 lies in, as the sheet names it
  std::uint32_t frames = 0;         // the track's, as the disc has it
  std::uint64_t bytesRead = 0;      // of its audio found in the files
  std::uint32_t crc32 = 0;
  std::optional<std::uint32_t> accurateRipV1;  // only when the file held the whole track
  std::optional<std::uint32_t> accurateRipV2;
  // Each database's word on the track sits here beside the others': AccurateRip's first.
  AccurateRipVerdict accurateRip;
  std::vector<OtherPressing> otherPressings;  // looked for when the track is not accurate
  std::string problem;              // why the files do not hold the track whole; empty when they do
};

struct RipVerification {
  std::filesystem::path cueSheet;   // empty when the folder's files were taken in name order
  std::filesystem::path log;        // the rip log whose table of contents was used; empty: the sheet's
  DiscLayout disc;
  std::string cddbId;
  std::string musicBrainzId;
  // What each database was asked and said of the disc, AccurateRip's first.
  std::string accurateRipId;        // the database path of the disc's answer
  std::string accurateRipLookup;    // "found", "not in the database", "not verified: REASON"
  std::vector<VerifiedTrack> tracks;
  CtdbResult ctdb;                  // the CUETools database's word on the disc's whole audio
  RipVerdict verdict;               // as a rip's: proven, unproven or incomplete
  // Asked for only. When written, everything above is of the mended files, and `ctdb` lists the
  // frames repaired.
  std::optional<VerifyRepair> repair;
};

// Fails, before any file's audio is read or anything asked, on what cannot be verified at all:
// no cue sheet, one that cannot be read or names a file outside the rip's folder (a folder in
// the name, "..", an absolute path), tracks that the log's table does not have. A file that is
// missing, damaged, a link or not the track's length is that track's problem, not a failure.
//
// A repair writes each mended file as a new file beside it, flushed, and puts it in the old one's
// place only when the mended audio gives the entry's checksum and AccurateRip, where it holds
// this pressing (it confirms some track of the files), confirms every mended track too;
// otherwise nothing in the folder changes.
Result<RipVerification> VerifyRip(const VerifyRequest& request);

}  // namespace pelorin::ripper

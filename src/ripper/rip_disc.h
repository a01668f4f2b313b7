// The ripper's front door: one call rips the disc in the open drive as a request asks, from the
// look-ups that name its files to the sealed log beside them, and returns what the rip did.
// Whoever calls it parses and presents; everything between is the ripper's.
//
// In order: the read offset is chosen (given, else remembered for the drive's model);
// MusicBrainz, else the disc's CD-Text, names and tags the files, and the Cover Art Archive gives
// the release's front cover; the rip is planned once, and
// its reads placed again should the drive, asked once, read past the disc's edges; a given
// offset is remembered, the control tuned; the folder is made and locked for the rip
// (output/folder_claim.h), what a stopped rip left there removed, and the folder tried; the
// AccurateRip database is asked; the passes run (copy, test, re-reads, other pressings); the Q
// sub-channel's pregaps and codes are read; FLAC and MP3 files take the verdicts as tags and
// only then their names; then the cover, the cue sheet, the playlist, the sealed log and the
// rip's picture are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/extraction_types.h"
#include "ripper/choice_words.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/result.h"
#include "ripper/record/rip_summary.h"
#include "ripper/rip_observer.h"
#include "ripper/rip_plan.h"

namespace pelorin {
class CPelorinCtrl;
class PelorinHost;
}  // namespace pelorin

namespace pelorin::ripper {

// The most frames one read of a rip takes, and so the most it may be told to take.
inline constexpr std::int32_t kMaxBlocks = 27;
// One frame of every 27-frame read re-read: about 4% more reading, and a slip of up to 294
// samples late or 588 early found and joined to the sample.
inline constexpr std::int16_t kDefaultOverlap = 1;
// Failed attempts of a block retried at the rip's speed before the drive is slowed for it.
inline constexpr std::int16_t kFastRetries = 2;

// The control's tuning, each left as the control has it unless given, but for the overlap
// check: a rip compares every block's overlap unless told otherwise.
struct RipTuning {
  std::optional<eJitterMode> jitterMode;
  std::optional<std::int16_t> overlap;
  bool burst = false;  // no overlap, nothing compared, a single pass
  std::optional<std::int16_t> blocks;
  std::optional<std::int16_t> retries;
  std::optional<std::int16_t> speed;
};

// How the FLAC and MP3 files are tagged beyond what is known of the disc.
struct TagChoices {
  bool id3v23 = false;      // MP3 tags as ID3v2.3, for players that read no later version; else ID3v2.4
  bool embedCover = false;  // the release's front cover in every file too, not only beside them
};

struct RipDiscRequest {
  RipRequest files;                      // which files, where, named how, in which format
  std::optional<std::int32_t> offset;    // the drive's read offset, given: used and remembered for its model
  std::optional<std::string> release;    // the MusicBrainz release to name and tag by
  bool offline = false;                  // neither AccurateRip nor MusicBrainz is asked
  bool singlePass = false;               // no test pass, no re-reads
  TagChoices tagging;
  RipTuning tuning;
  ChoiceWords words;
};

// What the caller sees of a rip beyond the control's events.
class RipDiscObserver : public RipObserver {
 public:
  // Something the user should know that is no failure: a file of remembered offsets that cannot
  // be read or written.
  virtual void Warning(const std::string& text) = 0;
  // The same, in text that may run over several lines.
  virtual void Notice(const std::string& text) = 0;
  // Once the rip is planned and its folder made, just before the first read: what MusicBrainz
  // said, and what the user may want to know of the disc or the names (other releases, a hidden
  // track). Notice(text) follows for what the rip could not finish but the files, such as tags.
  virtual void Starting(const std::string& musicBrainzStatus, const std::vector<std::string>& notices) = 0;
};

// Why the rip did not run: a Result's reason (result.h), with whose fault it was, which a caller
// needs to answer differently (the user's, or the drive's).
struct RipDiscFailure {
  enum class Kind {
    Request,      // the request cannot be met on this disc or in this folder; no audio was read
    Run,          // the control or the drive would not rip
    FolderInUse,  // another rip holds the folder; nothing was made, changed or removed
  };
  Kind kind = Kind::Request;
  RequestField field = RequestField::None;  // the request's field the message is about, named at its start
  std::string message;
};

// What the rip amounts to, once its record is written.
struct RipVerdict {
  enum class Kind {
    Proven,            // every file delivered, none disputed by the database
    Unproven,          // every file delivered, some the database knows but does not confirm
    Incomplete,        // some file failed or is incomplete
    RecordsUnwritten,  // the cue sheet, the playlist, the log or the picture could not be written
  };
  Kind kind = Kind::Proven;
  std::string why;  // empty when proven
};

struct RipDone {
  RipSummary summary;
  RipVerdict verdict;
};

struct RipDiscOutcome {
  std::optional<RipDiscFailure> failure;  // set: nothing else is
  RipDone done;
};

RipDiscOutcome RipDisc(CPelorinCtrl& control, PelorinHost& host, const DiscLayout& disc, const RipDiscRequest& request,
                       RipDiscObserver& observer);

}  // namespace pelorin::ripper

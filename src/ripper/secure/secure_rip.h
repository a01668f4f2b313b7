// A rip that proves its audio in the least drive time: one copy pass; a track that the
// AccurateRip database confirms is done with it; any other gets a test pass, with the drive's
// cache kept out, and the frames where test and copy disagree are read again until agreeing
// reads settle them, or are reported with their frame ranges.
#pragma once

#include <functional>
#include <memory>

#include "control/pelorin_host.h"
#include "ripper/accuraterip/accurate_rip_lookup.h"
#include "ripper/secure/ctdb_pass.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/output/rip_output.h"
#include "ripper/result.h"
#include "ripper/record/rip_summary.h"
#include "ripper/rip_observer.h"
#include "ripper/rip_plan.h"
#include "ripper/secure/secure_rereads.h"

namespace pelorin::ripper {

struct SecureRipOptions {
  bool secure = true;      // false: the copy pass and its verdicts only
  bool mendable = true;    // the files are lossless (WAV, FLAC): re-reads mend them, other pressings are sought
  RereadLimits limits;     // its speed is the one the rip reads at, given back after each slowing
  bool driveCaches = true; // false only for a drive shown to keep no audio: no reads to keep a cache out
  bool trustC2 = true;     // false for a drive whose C2 pointers were shown wrong: re-reads do not ask for them
  // Frames a copy that the databases may confirm reads in place, with the overlap, before it
  // reads on without it (a minute of audio).
  std::int32_t overlapTrustFrames = 4500;
  // The CUETools database's answer: the copy is judged by it too, a disc it confirms needs no
  // test pass, and frames re-reads leave in doubt are mended from its parity. Null: not asked.
  const CtdbContext* ctdb = nullptr;
  // Once every pass is over, before any file is flushed and takes its name: what the rip adds to
  // the files under their marked names (the tags known only now).
  std::function<void(RipSummary&)> beforeCommit{};
};

// "the drive's own" for 0, else "Nx".
std::string SpeedWords(std::int16_t multiplier);

// The reads are moved by the plan's offset. The copy is written through `copy`, whose files must be WAV or FLAC for frames to be mended; the
// summary's files carry their verdicts and what the secure passes did. The passes work on the
// files under their marked names; once the last is over each file is committed (file_commit.h).
Result<RipSummary> RunSecureRip(PelorinHost& host, const DiscLayout& disc, const RipPlan& plan,
                                const std::shared_ptr<RipOutput>& copy, RipObserver& observer,
                                const AccurateRipLookup& lookup, const SecureRipOptions& options);

}  // namespace pelorin::ripper

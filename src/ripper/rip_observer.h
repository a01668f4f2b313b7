// What whoever drives a rip sees of it while it runs: one call per event of the control, in the
// order the control fired them, on the host's thread. The rip's own record has taken each event
// first, so the file handed over is up to date.
#pragma once

#include <cstdint>

#include "ripper/record/rip_tracker.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

enum class RipPass { Test, Reread };

class RipObserver {
 public:
  virtual ~RipObserver() = default;

  // A secure rip reads more than its copy: a test pass of the tracks the database cannot
  // confirm, then re-reads where test and copy disagree. Files, statuses and ends of a test
  // pass come as the copy's do.
  virtual void PassStarted(RipPass) {}
  // The files a run is about to read, before its first event: a later pass reads only some of
  // the copy's, and their queue identifiers count from 1 in this plan's order.
  virtual void RunPlanned(const RipPlan&) {}

  virtual void RunStarted() = 0;
  virtual void FileStarted(const FileProgress& file) = 0;
  // Every status the control reports; `file` is the one being extracted, null between files.
  virtual void Status(std::int32_t status, std::int32_t frame, const FileProgress* file) = 0;
  virtual void FileEnded() = 0;
  virtual void RunEnded() = 0;
  // Asked after every event until it says yes; the extraction is then cancelled, once, and the
  // file in progress is closed as it stands.
  virtual bool StopRequested() = 0;
};

}  // namespace pelorin::ripper

// The door of `drive analyze`: what a few reads show of the drive in use, remembered for its
// model beside the read offsets, and what later rips take from it.
#pragma once

#include <optional>
#include <string>

#include "ripper/analysis/drive_analysis.h"
#include "ripper/analysis/drive_traits.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/offset/offset_choice.h"

namespace pelorin {
class CPelorinCtrl;
}

namespace pelorin::ripper {

struct DriveAnalyzeOutcome {
  DriveModel model;
  DriveAnalysis analysis;
  std::optional<std::int32_t> offset;     // the remembered offset the edges were read with
  std::optional<std::string> remembered;  // the file the findings were saved in
  enum class Failure { None, NoDrive, NoAudio };
  Failure failure = Failure::None;        // why nothing was analysed
};

// Analyses the open drive with the disc in it and remembers what was found for its model. A
// finding left unknown keeps what an earlier analysis of the model found.
DriveAnalyzeOutcome AnalyzeOpenDrive(CPelorinCtrl& control, const DiscLayout& disc, const Warn& warn);

// What was remembered for the model; nothing known when nothing was, or the file is unusable
// (warned of).
DriveTraits RememberedTraitsOf(const DriveModel& model, const Warn& warn);

// Words for the findings, as the report and the rip's records give them.
std::string CacheWords(const DriveTraits& traits);
std::string EdgeWords(DriveTraits::Edge edge);
std::string C2Words(DriveTraits::C2 c2);

}  // namespace pelorin::ripper

// pelorin rip: the command line's request planned, checked and run by the ripper, with its
// progress and its summary shown.
#include <algorithm>

#include "cli/commands.h"
#include "cli/drive_session.h"
#include "cli/interrupt.h"
#include "cli/output.h"
#include "cli/rip_display.h"
#include "cli/rip_report.h"
#include "ripper/cue_writer.h"
#include "ripper/musicbrainz_disc_id.h"
#include "ripper/rip_folder.h"
#include "ripper/rip_output.h"
#include "ripper/rip_run.h"

namespace pelorin::cli {
namespace {

// The control's tuning from the command line; what is not given stays as the control has it,
// except that every block's overlap is compared unless --burst says otherwise: the control's
// own defaults compare nothing, and a drive that slips would give a wrong file that looks
// complete.
std::string ApplyTuning(CPelorinCtrl& control, const RipTuning& tuning) {
  const std::int16_t blocks = tuning.blocks.value_or(static_cast<std::int16_t>(kMaxBlocks));
  control.SetJitterMode(tuning.burst ? None : tuning.jitterMode.value_or(Always));
  control.SetJitterOverLap(tuning.burst ? std::int16_t{0}
                                        : tuning.overlap.value_or(std::min<std::int16_t>(kDefaultOverlap, blocks - 1)));
  if (tuning.blocks) {
    if (auto set = control.SetBlocks(*tuning.blocks); !set.HasValue()) return "--blocks: " + set.Error().description;
  }
  if (tuning.retries) control.SetReadRetries(*tuning.retries);
  if (tuning.speed && !control.SetReadSpeed(*tuning.speed)) {
    return "--speed " + std::to_string(*tuning.speed) + ": the drive refused it";
  }
  return {};
}

}  // namespace

ExitStatus RunRip(const CommandLine& line) {
  auto opened = OpenSession(line, true);
  if (!opened.session) return opened.failure;
  DriveSession& session = *opened.session;
  CPelorinCtrl& control = session.Control();
  const auto disc = ReadDisc(session);
  if (!disc) return ExitStatus::NoDisc;
  const auto plan = ripper::PlanRip(*disc, line.rip);
  if (!plan.Ok()) return Fail(ExitStatus::Usage, plan.Error());

  std::string error;
  const auto output = ripper::RipOutput::Create(*plan, line.rip.format, error);
  if (output == nullptr) return Fail(ExitStatus::Failed, error);
  if (std::string why = ApplyTuning(control, line.tuning); !why.empty()) return Fail(ExitStatus::Failed, why);

  ripper::CueDiscInfo info{.cddbId = control.GetMediaCDDBID(), .musicBrainzId = {}};
  if (const auto toc = ripper::MusicBrainzTocOf(*disc)) info.musicBrainzId = ripper::MusicBrainzDiscId(*toc);
  if (!ripper::PrepareFolder(*plan, ripper::WriteCueSheet(*plan, line.rip.format, info), error)) {
    return Fail(ExitStatus::Usage, error);
  }

  const bool jsonOut = line.events || line.json;
  std::optional<ProgressBar> progress;
  if (!jsonOut) progress.emplace(StandardOutputIsTerminal());
  WatchForInterrupt();
  RipDisplay display(*plan, line.events, std::move(progress));
  const auto summary = ripper::RunPlan(*session.host, *plan, output, display);
  if (!summary.Ok()) return Fail(ExitStatus::Failed, summary.Error());

  WriteOut(jsonOut ? SummaryJson(*summary) + "\n" : SummaryText(*summary));
  if (summary->AllComplete()) return ExitStatus::Success;
  std::size_t incomplete = 0;
  for (const auto& file : summary->files) incomplete += file.Complete() ? 0 : 1;
  std::string message = std::string(Interrupted() ? "interrupted: " : "") + std::to_string(incomplete) + " of " +
                        std::to_string(summary->files.size()) + " files failed or are incomplete";
  if (!output->LastError().empty()) message += " (" + output->LastError() + ")";
  return Fail(ExitStatus::Incomplete, message);
}

}  // namespace pelorin::cli

// pelorin rip: plan, check, queue, extract through the control, then check what was written.
#include <filesystem>
#include <fstream>
#include <map>

#include "cli/commands.h"
#include "cli/cue_writer.h"
#include "cli/drive_session.h"
#include "cli/encoder_pipe.h"
#include "cli/interrupt.h"
#include "cli/musicbrainz_disc_id.h"
#include "cli/output.h"
#include "cli/rip_events.h"
#include "cli/rip_summary.h"
#include "cli/track_checksums.h"
#include "cli/wav_reader.h"
#include "engine/extraction_types.h"

namespace pelorin::cli {
namespace {

// The first writes of a rip: the folder and the cue sheet. A folder that cannot take them is
// refused here, before any audio is read.
bool PrepareFolder(const RipPlan& plan, const std::string& cueText, std::string& error) {
  const std::filesystem::path folder = plan.cueSheet.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "--out " + folder.string() + ": not a folder that can be made";
    return false;
  }
  std::ofstream cue(plan.cueSheet, std::ios::binary | std::ios::trunc);
  cue << cueText;
  if (!cue.flush()) {
    error = "--out " + folder.string() + ": cannot write files there";
    return false;
  }
  return true;
}

// The control's tuning from the command line; what is not given stays as the control has it.
std::string ApplyTuning(CPelorinCtrl& control, const RipTuning& tuning) {
  if (tuning.jitterMode) control.SetJitterMode(*tuning.jitterMode);
  if (tuning.overlap) control.SetJitterOverLap(*tuning.overlap);
  if (tuning.blocks) {
    if (auto set = control.SetBlocks(*tuning.blocks); !set.HasValue()) return "--blocks: " + set.Error().description;
  }
  if (tuning.retries) control.SetReadRetries(*tuning.retries);
  if (tuning.speed && !control.SetReadSpeed(*tuning.speed)) {
    return "--speed " + std::to_string(*tuning.speed) + ": the drive refused it";
  }
  return {};
}

void Queue(CPelorinCtrl& control, const RipPlan& plan, bool range) {
  control.ClearExtractionQueue();
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    const PlannedFile& file = plan.files[i];
    const auto queueId = static_cast<std::int32_t>(i + 1);
    if (range) {
      control.AddRangeToExtractionQueue(file.start, file.end, file.path.string(), queueId);
    } else {
      control.AddTrackToExtractionQueue(static_cast<std::int16_t>(file.number), file.path.string(), queueId);
    }
  }
}

RipSummary Summarize(const RipPlan& plan, const RipTracker& tracker,
                     const std::map<std::string, TrackChecksums>& tapped, bool readBack) {
  RipSummary summary;
  summary.runFailure = tracker.RunFailure();
  summary.cueSheet = plan.cueSheet.string();
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    FileResult result;
    result.planned = plan.files[i];
    for (const FileProgress& progress : tracker.Files()) {
      if (progress.queueId == static_cast<std::int32_t>(i + 1)) result.progress = progress;
    }
    const std::string path = result.planned.path.string();
    TrackChecksums checksums(result.planned);
    // A file that could not be created may be an older one of the same name: not ours to check.
    const bool created = result.progress && result.progress->failure != FileCreateError;
    if (readBack && created) {
      std::string error;
      if (!ReadWavData(result.planned.path, [&](auto audio) { checksums.Add(audio); }, error)) result.problem = error;
    } else if (auto it = tapped.find(path); it != tapped.end()) {
      checksums = it->second;
    }
    result.frames = static_cast<std::uint32_t>(checksums.Bytes() / kFrameBytes);
    result.crc32 = checksums.Crc();
    if (checksums.Accurate()) {
      result.accurateRipV1 = checksums.Accurate()->V1();
      result.accurateRipV2 = checksums.Accurate()->V2();
    }
    summary.files.push_back(std::move(result));
  }
  return summary;
}

}  // namespace

ExitStatus RunRip(const CommandLine& line) {
  auto opened = OpenSession(line, true);
  if (!opened.session) return opened.failure;
  DriveSession& session = *opened.session;
  CPelorinCtrl& control = session.Control();
  const auto disc = ReadDisc(session);
  if (!disc) return ExitStatus::NoDisc;
  const auto plan = PlanRip(*disc, line.rip);
  if (!plan.Ok()) return Fail(ExitStatus::Usage, plan.Error());

  std::shared_ptr<EncoderPipe> encoder;
  std::map<std::string, TrackChecksums> tapped;
  if (line.rip.format != AudioFormat::Wav) {
    std::string error;
    encoder = EncoderPipe::Create(line.rip.format, error);
    if (encoder == nullptr) return Fail(ExitStatus::Failed, error);
    for (const PlannedFile& file : plan->files) {
      encoder->ExpectFile(file.path.string(), file.Frames());
      tapped.emplace(file.path.string(), TrackChecksums(file));
    }
    encoder->SetTap([&tapped](const std::string& file, std::span<const std::uint8_t> audio) {
      if (auto it = tapped.find(file); it != tapped.end()) it->second.Add(audio);
    });
  }
  if (std::string why = ApplyTuning(control, line.tuning); !why.empty()) return Fail(ExitStatus::Failed, why);

  CueDiscInfo info{.cddbId = control.GetMediaCDDBID(), .musicBrainzId = {}};
  if (const auto toc = MusicBrainzTocOf(*disc)) info.musicBrainzId = MusicBrainzDiscId(*toc);
  if (std::string error; !PrepareFolder(*plan, WriteCueSheet(*plan, line.rip.format, info), error)) {
    return Fail(ExitStatus::Usage, error);
  }

  const bool jsonOut = line.events || line.json;
  std::optional<ProgressBar> progress;
  if (!jsonOut) progress.emplace(StandardOutputIsTerminal());
  WatchForInterrupt();
  auto events = std::make_shared<RipEvents>(*plan, line.events, std::move(progress), [&control] { control.CancelExtraction(); });
  session.host->Connect(events);

  Queue(control, *plan, line.rip.range.has_value());
  control.SetUseExternalEncoder(encoder != nullptr);
  if (encoder != nullptr && !control.SetEncoder(encoder)) return Fail(ExitStatus::Failed, "the control refused the encoder");
  if (!control.ExtractAudio()) return Fail(ExitStatus::Failed, "the extraction did not start");
  // A run through the encoder is over when ExtractAudio returns; a threaded one ends on its event.
  if (encoder == nullptr) session.host->PumpUntilExtractionEnds();
  if (encoder != nullptr) encoder->ShutDown();

  const RipSummary summary = Summarize(*plan, events->Tracker(), tapped, encoder == nullptr);
  WriteOut(jsonOut ? SummaryJson(summary) + "\n" : SummaryText(summary));
  if (summary.AllComplete()) return ExitStatus::Success;
  std::size_t incomplete = 0;
  for (const auto& file : summary.files) incomplete += file.Complete() ? 0 : 1;
  std::string message = std::string(Interrupted() ? "interrupted: " : "") + std::to_string(incomplete) + " of " + std::to_string(summary.files.size()) +
                        " files failed or are incomplete";
  if (encoder != nullptr && !encoder->LastError().empty()) message += " (" + encoder->LastError() + ")";
  return Fail(ExitStatus::Incomplete, message);
}

}  // namespace pelorin::cli

#include "ripper/drive_analyze.h"

#include "control/pelorin_ctrl.h"
#include "ripper/offset/read_window.h"

namespace pelorin::ripper {
namespace {

// An unknown finding never overwrites a known one: a disc that could not show the C2 pointers
// at work says nothing against an earlier one that did.
DriveTraits Merged(const DriveTraits& found, const std::optional<DriveTraits>& earlier) {
  if (!earlier) return found;
  DriveTraits merged = found;
  if (merged.cache == DriveTraits::Cache::Unknown) {
    merged.cache = earlier->cache;
    merged.cacheFrames = earlier->cacheFrames;
  }
  if (merged.leadIn == DriveTraits::Edge::Unknown) merged.leadIn = earlier->leadIn;
  if (merged.leadOut == DriveTraits::Edge::Unknown) merged.leadOut = earlier->leadOut;
  if (merged.c2 == DriveTraits::C2::Unknown) merged.c2 = earlier->c2;
  return merged;
}

}  // namespace

DriveTraits RememberedTraitsOf(const DriveModel& model, const Warn& warn) {
  const auto file = DriveTraitsFile();
  if (!file) return {};
  const auto traits = LoadDriveTraits(*file);
  if (!traits.Ok()) {
    warn(traits.Error() + "; what it says of drives is not used");
    return {};
  }
  return traits->Find(model).value_or(DriveTraits{});
}

DriveAnalyzeOutcome AnalyzeOpenDrive(CPelorinCtrl& control, const DiscLayout& disc, const Warn& warn) {
  DriveAnalyzeOutcome outcome;
  CDDrive* drive = control.OpenedDrive();
  if (drive == nullptr) {
    outcome.failure = DriveAnalyzeOutcome::Failure::NoDrive;
    return outcome;
  }
  const FrameRange audio = AudioFramesOf(disc);
  if (audio.end <= audio.start) {
    outcome.failure = DriveAnalyzeOutcome::Failure::NoAudio;
    return outcome;
  }
  outcome.model = OpenDriveModel(control);
  outcome.offset = RememberedOffsets(warn).Find(outcome.model);
  outcome.analysis = AnalyzeDrive(*drive, audio, outcome.offset);

  const auto file = DriveTraitsFile();
  if (!file) {
    warn("the findings are not remembered: neither XDG_CONFIG_HOME nor HOME names an absolute folder");
    return outcome;
  }
  const auto loaded = LoadDriveTraits(*file);
  if (!loaded.Ok()) {
    // Left as it is rather than replaced by one that forgets the other models.
    warn("the findings are not remembered: " + loaded.Error());
    return outcome;
  }
  RememberedTraits remembered = *loaded;
  remembered.Remember(outcome.model, Merged(outcome.analysis.traits, remembered.Find(outcome.model)));
  const auto saved = SaveDriveTraits(*file, remembered);
  if (!saved.Ok()) {
    warn("the findings are not remembered: " + saved.Error());
    return outcome;
  }
  outcome.remembered = saved->string();
  return outcome;
}

std::string CacheWords(const DriveTraits& traits) {
  switch (traits.cache) {
    case DriveTraits::Cache::None: return "keeps no audio";
    case DriveTraits::Cache::Keeps:
      return traits.cacheFrames > 0 ? "keeps audio: at least " + std::to_string(traits.cacheFrames) + " frames"
                                    : "keeps audio";
    case DriveTraits::Cache::Unknown: break;
  }
  return "not known";
}

std::string EdgeWords(DriveTraits::Edge edge) {
  switch (edge) {
    case DriveTraits::Edge::Overreads: return "reads into it";
    case DriveTraits::Edge::Refuses: return "refuses reads into it";
    case DriveTraits::Edge::Unknown: break;
  }
  return "not known";
}

std::string C2Words(DriveTraits::C2 c2) {
  switch (c2) {
    case DriveTraits::C2::Absent: return "none";
    case DriveTraits::C2::Accurate: return "accurate: they flag what reads get wrong, and nothing else";
    case DriveTraits::C2::Wrong: return "not to be trusted: they miss samples read wrong or flag right ones";
    case DriveTraits::C2::Unknown: break;
  }
  return "not known";
}

}  // namespace pelorin::ripper

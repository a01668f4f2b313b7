#include "soak_run.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#include "control/control_rig.h"
#include "open_files.h"
#include "platform/message_window.h"
#include "run_checks.h"
#include "soak_encoder.h"
#include "soak_events.h"
#include "support/temp_dir.h"
#include "watchdog.h"

namespace pelorin::soak {
namespace {

constexpr std::chrono::seconds kEventDeadline{60};
// Longer than the event deadline, so that a run that merely never ends is reported with its
// events, and only a call that never returns takes the process down.
constexpr std::chrono::seconds kRunDeadline{120};
constexpr std::uint32_t kPumpSliceMs = 20;

// The host's side of a run: every call it makes on the control, numbered, and what it saw.
class HostSession {
 public:
  HostSession(const RunPlan& plan, const emulator::DiscImage& disc, CPelorinCtrl& control,
              emulator::VirtualDrive& drive, HostRecord& host)
      : plan_(plan), disc_(disc), control_(control), drive_(drive), host_(host) {}

  void Apply(const Settings& settings) {
    control_.SetJitterMode(static_cast<eJitterMode>(settings.jitterMode));
    control_.SetJitterOverLap(settings.jitterOverLap);
    (void)control_.SetBlocks(settings.blocks);
    control_.SetReadRetries(settings.readRetries);
    current_ = settings;
  }

  bool Queue(const QueuedEntry& entry) {
    const std::string file = Resolve(entry);
    host_.destinations[file] = entry.destination;
    if (!entry.track) {
      host_.queued.push_back({file, entry.startFrame, entry.endFrame, entry.queueId});
      return control_.AddRangeToExtractionQueue(entry.startFrame, entry.endFrame, file, entry.queueId);
    }
    // What the table of contents says of the track: it runs to the next track's start.
    const auto& tracks = disc_.Tracks();
    const auto index = static_cast<std::size_t>(entry.trackNumber - 1);
    const std::int32_t end = index + 1 < tracks.size() ? tracks[index + 1].start : disc_.LeadOut();
    host_.queued.push_back({file, tracks[index].start, end, entry.queueId});
    return control_.AddTrackToExtractionQueue(entry.trackNumber, file, entry.queueId);
  }

  bool Extract() {
    const std::size_t call = ++calls_;
    // A run in place returns after its handlers may have changed the settings again.
    const Settings atStart = current_;
    if (!control_.ExtractAudio()) return false;
    host_.runSettings.push_back(atStart);
    host_.runCalls.push_back(call);
    return true;
  }

  void Cancel() {
    host_.cancelCalls.push_back(++calls_);
    control_.CancelExtraction();
  }

  void Act(HostAction action, std::size_t eventsSoFar) {
    switch (action) {
      case HostAction::Cancel:
        Cancel();
        break;
      case HostAction::ClearQueue:
        control_.ClearExtractionQueue();
        break;
      case HostAction::AddRange:
        Queue(plan_.addedRange);
        break;
      case HostAction::QueryDrive:
        (void)control_.GetDriveStatus();
        (void)control_.IsMediaLoaded();
        (void)control_.GetCurrentPositionFrames();
        (void)control_.GetTrackStartFrame(1);
        (void)control_.IsDriveReady();
        break;
      case HostAction::ChangeSettings:
        Apply(plan_.changedSettings);
        break;
      case HostAction::OpenTray:
        if (!host_.trayOpenedAt) host_.trayOpenedAt = eventsSoFar;
        drive_.SetTrayOpen(true);
        break;
      case HostAction::CloseTray:
        drive_.SetTrayOpen(false);
        break;
      case HostAction::ExtractAgain:
        (void)Extract();
        break;
    }
  }

 private:
  std::string Resolve(const QueuedEntry& entry) const {
    switch (entry.destination) {
      case Destination::Folder:
        return (host_.folder / entry.name).string();
      case Destination::MissingFolder:
        return (host_.folder / "missing" / entry.name).string();
      case Destination::DevFull:
        return "/dev/full";
    }
    return {};
  }

  const RunPlan& plan_;
  const emulator::DiscImage& disc_;
  CPelorinCtrl& control_;
  emulator::VirtualDrive& drive_;
  HostRecord& host_;
  Settings current_;
  std::size_t calls_ = 0;
};

void ExpectNothingOpen(const std::filesystem::path& folder, const char* when, std::vector<std::string>& problems) {
  for (const auto& file : OpenFilesUnder(folder)) problems.push_back(std::string("open ") + when + ": " + file);
}

}  // namespace

RunVerdict ExecuteRun(const RunPlan& plan) {
  const Watchdog watchdog(kRunDeadline, "soak run seed " + std::to_string(plan.seed) + " (rerun: PELORIN_SOAK_SEED=" +
                                            std::to_string(plan.seed) + " PELORIN_SOAK_RUNS=1)\n" + Describe(plan));
  std::string error;
  const auto disc = emulator::DiscImage::Synthetic(plan.layout, &error);
  if (disc == nullptr) return {{"the planned disc cannot be built: " + error}};
  const auto drive = std::make_shared<emulator::VirtualDrive>(disc, plan.profile, plan.faults);
  const testing::TempDir folder;
  HostRecord host;
  host.folder = folder.Path();
  const auto encoder = std::make_shared<SoakEncoder>(plan.encoderFailure);
  if (plan.externalEncoder) host.encoder = encoder.get();
  const auto events = std::make_shared<SoakEvents>();
  std::vector<std::string> problems;
  {
    testing::ControlRig rig({{'D', drive}});
    CPelorinCtrl& control = rig.Control();
    HostSession session(plan, *disc, control, *drive, host);
    rig.Host().Connect(events);
    session.Apply(plan.settings);
    control.SetUseExternalEncoder(plan.externalEncoder);
    if (plan.encoderAttached && !control.SetEncoder(encoder)) problems.push_back("SetEncoder refused the encoder");
    if (!control.OpenDrive(0)) return {{"the virtual drive did not open"}};
    for (const auto& entry : plan.queue) {
      if (!session.Queue(entry)) problems.push_back("queueing " + entry.name + " failed");
    }
    events->afterEach = [&](std::size_t count) {
      for (const auto& timed : plan.actions) {
        if (timed.afterEvents == count) session.Act(timed.action, count);
      }
    };

    if (!session.Extract()) problems.push_back("ExtractAudio refused a queue of " + std::to_string(plan.queue.size()));
    if (plan.cancelAtOnce) session.Cancel();
    const auto deadline = std::chrono::steady_clock::now() + kEventDeadline;
    while (events->Ends() < host.runSettings.size()) {
      if (plan.walkAwayAfter && events->Events().size() >= *plan.walkAwayAfter) {
        host.walkedAway = true;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        problems.push_back("no ExtractionEnd within " + std::to_string(kEventDeadline.count()) + " s");
        break;
      }
      platform::PumpMessages(kPumpSliceMs);
    }
    if (!host.walkedAway) {
      rig.Host().PumpPending();
      ExpectNothingOpen(folder.Path(), "after the last run ended", problems);
    }
    events->afterEach = nullptr;
  }
  ExpectNothingOpen(folder.Path(), "after the control went", problems);
  RunVerdict verdict = CheckRun(plan, *disc, host, events->Events());
  verdict.problems.insert(verdict.problems.begin(), problems.begin(), problems.end());
  if (!verdict.problems.empty() && std::getenv("PELORIN_SOAK_EVENTS") != nullptr) {
    for (const auto& event : events->Events()) verdict.problems.push_back("event: " + Describe(event));
  }
  return verdict;
}

}  // namespace pelorin::soak

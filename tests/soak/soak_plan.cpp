#include "soak_plan.h"

#include <algorithm>
#include <initializer_list>
#include <random>
#include <sstream>

#include "emulator/scsi/sense.h"

namespace pelorin::soak {
namespace {

// Draws from the run's own generator with arithmetic of our own, so that a seed means the
// same run with every standard library.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}
  std::int32_t Int(std::int32_t low, std::int32_t high) {
    if (high <= low) return low;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low + 1);
    return static_cast<std::int32_t>(low + static_cast<std::int64_t>(engine_() % span));
  }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  template <typename T>
  T Pick(std::initializer_list<T> values) {
    return *(values.begin() + Int(0, static_cast<std::int32_t>(values.size()) - 1));
  }

 private:
  std::mt19937_64 engine_;
};

constexpr std::int32_t kFramesPerSecond = 75;

struct NamedProfile {
  const char* name;
  void (*shape)(emulator::DriveProfile&);
  bool readsAudio;
};

void WithoutCddaCommands(emulator::DriveProfile& profile) { profile.capabilities[3] &= 0xFE; }

using emulator::ReadCommand;
using emulator::ReadCommands;

const NamedProfile kProfiles[] = {
    {"mmc", [](emulator::DriveProfile&) {}, true},
    {"read-cd-blind-read10",
     [](emulator::DriveProfile& p) {
       p.readCdLeavesBufferUntouched = true;
       WithoutCddaCommands(p);
     },
     true},
    {"vendor-d8", [](emulator::DriveProfile& p) { p.readCommands = ReadCommands({ReadCommand::VendorD8}); }, true},
    {"vendor-d4", [](emulator::DriveProfile& p) { p.readCommands = ReadCommands({ReadCommand::VendorD4Ten}); },
     true},
    {"vendor-d5-six-byte-mode",
     [](emulator::DriveProfile& p) {
       p.readCommands = ReadCommands({ReadCommand::VendorD5});
       p.tenByteModeCommands = false;
     },
     true},
    {"strict-read10",
     [](emulator::DriveProfile& p) {
       p.readCommands = ReadCommands({ReadCommand::Read10});
       p.acceptsUnannouncedBlockDescriptor = false;
       WithoutCddaCommands(p);
     },
     true},
    {"no-audio-reads", [](emulator::DriveProfile& p) { p.readCommands = {}; }, false},
};

emulator::SenseTriple AnySense(Draw& draw) {
  return draw.Pick<emulator::SenseTriple>({emulator::sense::kUnrecoveredReadError,
                                           {0x03, 0x02, 0x00},
                                           {0x04, 0x44, 0x00},
                                           emulator::sense::kBecomingReady,
                                           {0x06, 0x28, 0x00},
                                           {0x0B, 0x00, 0x00},
                                           emulator::sense::kLbaOutOfRange});
}

emulator::SyntheticLayout AnyDisc(Draw& draw) {
  emulator::SyntheticLayout layout;
  layout.seed = static_cast<std::uint32_t>(draw.Int(1, 0x7FFFFFFF));
  // Now and then a disc too short for the drive's audio read test.
  const bool tooShort = draw.Chance(5);
  const std::int32_t tracks = tooShort ? draw.Int(1, 2) : draw.Int(2, 5);
  for (std::int32_t t = 0; t < tracks; ++t) {
    emulator::SyntheticTrack track;
    track.frames = tooShort ? draw.Int(kFramesPerSecond, 4 * kFramesPerSecond)
                            : draw.Int(3, 8) * kFramesPerSecond + draw.Int(0, kFramesPerSecond - 1);
    if (t > 0 && draw.Chance(30)) track.pregapFrames = draw.Int(1, 150);
    track.copyPermitted = draw.Chance(50);
    layout.tracks.push_back(track);
  }
  return layout;
}

std::int32_t LeadOutOf(const emulator::SyntheticLayout& layout) {
  std::int32_t frames = 0;
  for (const auto& track : layout.tracks) frames += track.pregapFrames + track.frames;
  return frames;
}

emulator::FaultPlan AnyFaults(Draw& draw, std::int32_t leadOut) {
  emulator::FaultPlan faults;
  // Some runs go without faults, so that whole queues are held to the disc's audio.
  if (draw.Chance(15)) return faults;
  const auto count = [&](int percent, std::int32_t most) { return draw.Chance(percent) ? draw.Int(1, most) : 0; };
  const auto reads = [&](std::int32_t most) {
    return draw.Chance(30) ? emulator::kAlways : static_cast<std::uint32_t>(draw.Int(1, most));
  };
  for (std::int32_t i = count(40, 2); i > 0; --i) {
    emulator::JitterFault jitter;
    jitter.firstFrame = draw.Int(0, leadOut - 1);
    jitter.endFrame = jitter.firstFrame + draw.Int(1, 200);
    // Whole samples, as drives slip: mostly a few, now and then a quarter or half a frame.
    jitter.shiftBytes = 4 * draw.Pick<std::int32_t>({1, 1, 2, 3, 10, 147, 294}) * (draw.Chance(50) ? 1 : -1);
    jitter.reads = reads(6);
    faults.jitter.push_back(jitter);
  }
  for (std::int32_t i = count(40, 2); i > 0; --i) {
    emulator::ReadErrorFault error;
    error.firstFrame = draw.Int(0, leadOut - 1);
    error.endFrame = error.firstFrame + draw.Int(1, 5);
    error.failingAttempts = reads(4);
    error.sense = AnySense(draw);
    faults.readErrors.push_back(error);
  }
  for (std::int32_t i = count(25, 1); i > 0; --i) {
    const auto opcode = draw.Pick<std::uint8_t>({0x00, 0xBB, 0xBE, 0x28, 0xD8, 0xD4, 0xD5, 0x15, 0x55});
    faults.failingCommands.push_back({opcode, AnySense(draw), static_cast<std::uint32_t>(draw.Int(1, 3))});
  }
  for (std::int32_t i = count(10, 1); i > 0; --i) {
    const auto opcode = draw.Pick<std::uint8_t>({0xBE, 0x28, 0xD8, 0xD4, 0xD5});
    faults.shortTransfers.push_back({opcode, static_cast<std::uint32_t>(draw.Int(0, 27 * 2352)),
                                     static_cast<std::uint32_t>(draw.Int(1, 2))});
  }
  return faults;
}

Settings AnySettings(Draw& draw) {
  Settings settings;
  settings.jitterMode = draw.Pick<std::int32_t>({0, 1, 2, 2, 7, -1});
  settings.blocks = static_cast<std::int16_t>(draw.Int(1, 27));
  settings.jitterOverLap = draw.Chance(10) ? draw.Pick<std::int16_t>({-3, 27, 30, 200})
                                           : static_cast<std::int16_t>(draw.Int(0, std::min(settings.blocks - 1, 8)));
  settings.readRetries = draw.Chance(10) ? draw.Pick<std::int16_t>({0, -1}) : static_cast<std::int16_t>(draw.Int(1, 4));
  return settings;
}

QueuedEntry AnyRange(Draw& draw, std::int32_t leadOut) {
  QueuedEntry entry;
  entry.startFrame = draw.Int(0, leadOut - 1);
  std::int32_t length = draw.Int(1, 400);
  if (draw.Chance(10)) length = 0;
  if (draw.Chance(10)) length = draw.Int(1, 8);  // often within the overlap
  entry.endFrame = entry.startFrame + length;
  if (draw.Chance(5)) entry.endFrame = entry.startFrame - draw.Int(1, 50);  // reversed
  if (draw.Chance(5)) entry.endFrame = leadOut + draw.Int(1, 30);           // past the lead-out
  return entry;
}

std::vector<TimedAction> AnyActions(Draw& draw) {
  std::vector<TimedAction> actions;
  for (std::int32_t i = draw.Int(0, 4); i > 0; --i) {
    TimedAction timed;
    timed.afterEvents = static_cast<std::size_t>(draw.Int(1, 60));
    timed.action = draw.Pick<HostAction>({HostAction::Cancel, HostAction::Cancel, HostAction::ClearQueue,
                                          HostAction::AddRange, HostAction::QueryDrive, HostAction::QueryDrive,
                                          HostAction::ChangeSettings, HostAction::OpenTray, HostAction::CloseTray,
                                          HostAction::ExtractAgain});
    actions.push_back(timed);
  }
  return actions;
}

const char* Name(HostAction action) {
  switch (action) {
    case HostAction::Cancel: return "cancel";
    case HostAction::ClearQueue: return "clear";
    case HostAction::AddRange: return "add-range";
    case HostAction::QueryDrive: return "query";
    case HostAction::ChangeSettings: return "settings";
    case HostAction::OpenTray: return "open-tray";
    case HostAction::CloseTray: return "close-tray";
    case HostAction::ExtractAgain: return "extract-again";
  }
  return "?";
}

}  // namespace

RunPlan MakeRunPlan(std::uint64_t seed) {
  Draw draw(seed);
  RunPlan plan;
  plan.seed = seed;
  plan.layout = AnyDisc(draw);
  const std::int32_t leadOut = LeadOutOf(plan.layout);
  const NamedProfile& profile = kProfiles[draw.Int(0, static_cast<std::int32_t>(std::size(kProfiles)) - 1)];
  plan.profileName = profile.name;
  profile.shape(plan.profile);
  plan.profileReadsAudio = profile.readsAudio;
  const auto readSpeed = draw.Pick<std::uint16_t>({0, 0, 50, 150, 400});
  plan.faults = AnyFaults(draw, leadOut);
  plan.settings = AnySettings(draw);
  plan.changedSettings = AnySettings(draw);
  plan.externalEncoder = draw.Chance(40);
  plan.encoderAttached = draw.Chance(95);
  if (draw.Chance(35)) {
    EncoderFailure failure;
    failure.step = draw.Pick<EncoderStep>({EncoderStep::CreateFile, EncoderStep::ProcessData, EncoderStep::CloseFile});
    failure.atCall = static_cast<std::size_t>(draw.Int(0, failure.step == EncoderStep::ProcessData ? 20 : 3));
    failure.failingResult = draw.Chance(50);
    plan.encoderFailure = failure;
  }
  const auto tracks = static_cast<std::int32_t>(plan.layout.tracks.size());
  for (std::int32_t i = 0, n = draw.Int(1, 5); i < n; ++i) {
    QueuedEntry entry;
    if (draw.Chance(50)) {
      entry.track = true;
      entry.trackNumber = static_cast<std::int16_t>(draw.Int(1, tracks));
    } else {
      entry = AnyRange(draw, leadOut);
    }
    if (!plan.externalEncoder && draw.Chance(6)) entry.destination = Destination::MissingFolder;
    if (!plan.externalEncoder && draw.Chance(6)) entry.destination = Destination::DevFull;
    entry.name = "entry" + std::to_string(i) + ".wav";
    entry.queueId = draw.Int(-1000, 1000000);
    plan.queue.push_back(entry);
  }
  plan.addedRange = AnyRange(draw, leadOut);
  plan.addedRange.name = "added.wav";
  plan.addedRange.queueId = draw.Int(-1000, 1000000);
  plan.cancelAtOnce = draw.Chance(8);
  if (draw.Chance(10)) plan.walkAwayAfter = static_cast<std::size_t>(draw.Int(0, 40));
  plan.actions = AnyActions(draw);
  // A failed read slows the drive to single speed, which a simulated read time would turn
  // into real time; slow drives are kept for runs whose reads succeed, or fail for good once
  // the tray is open. A slow drive keeps the run going while the host acts on its events.
  const auto pastLeadOut = [leadOut](const QueuedEntry& e) { return !e.track && e.endFrame > leadOut; };
  const bool readsMayFail = !plan.faults.readErrors.empty() || !plan.faults.failingCommands.empty() ||
                            std::any_of(plan.queue.begin(), plan.queue.end(), pastLeadOut) ||
                            pastLeadOut(plan.addedRange);
  plan.profile.simulatedReadSpeed = readsMayFail ? 0 : readSpeed;
  if (plan.profile.simulatedReadSpeed != 0) {
    for (auto& timed : plan.actions) {
      if (timed.action == HostAction::CloseTray) timed.action = HostAction::QueryDrive;
    }
  }
  return plan;
}

std::string Describe(const RunPlan& plan) {
  std::ostringstream out;
  out << "disc seed " << plan.layout.seed << ", tracks";
  for (const auto& track : plan.layout.tracks) out << " " << track.pregapFrames << "+" << track.frames;
  out << "; drive " << plan.profileName << " at " << plan.profile.simulatedReadSpeed << "x\n";
  out << "faults: " << plan.faults.jitter.size() << " jitter";
  for (const auto& j : plan.faults.jitter) out << " [" << j.firstFrame << "," << j.endFrame << ")" << j.shiftBytes << "B";
  out << "; " << plan.faults.readErrors.size() << " read errors";
  for (const auto& e : plan.faults.readErrors) {
    out << " [" << e.firstFrame << "," << e.endFrame << ")x" << e.failingAttempts << " " << emulator::FormatSense(e.sense);
  }
  for (const auto& c : plan.faults.failingCommands) out << "; command " << int{c.opcode} << " fails x" << c.times;
  for (const auto& s : plan.faults.shortTransfers) out << "; command " << int{s.opcode} << " short " << s.maxBytes;
  out << "\nsettings: mode " << plan.settings.jitterMode << " overlap " << plan.settings.jitterOverLap << " blocks "
      << plan.settings.blocks << " retries " << plan.settings.readRetries
      << (plan.externalEncoder ? ", encoder in place" : ", WAV files threaded");
  if (!plan.encoderAttached) out << " (none attached)";
  if (plan.encoderFailure) {
    out << ", encoder fails step " << static_cast<int>(plan.encoderFailure->step) << " at call "
        << plan.encoderFailure->atCall;
  }
  out << "\nqueue:";
  for (const auto& e : plan.queue) {
    if (e.track) {
      out << " track " << e.trackNumber;
    } else {
      out << " [" << e.startFrame << "," << e.endFrame << ")";
    }
    if (e.destination != Destination::Folder) out << (e.destination == Destination::DevFull ? "->full" : "->missing");
  }
  out << "\nhost:" << (plan.cancelAtOnce ? " cancel-at-once" : "");
  if (plan.walkAwayAfter) out << " walk-away@" << *plan.walkAwayAfter;
  for (const auto& a : plan.actions) out << " " << Name(a.action) << "@" << a.afterEvents;
  return out.str();
}

}  // namespace pelorin::soak

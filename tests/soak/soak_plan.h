// One soak run, drawn from its seed: the disc, the drive, the faults, the control's settings,
// the queue and what the host does while the run goes. Everything a run does follows from
// the plan, so a seed is enough to repeat it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulator/disc/disc_image.h"
#include "emulator/profile/drive_profile.h"
#include "emulator/faults/fault_plan.h"

namespace pelorin::soak {

// Where a queued entry's output goes.
enum class Destination : std::uint8_t {
  Folder,         // a fresh file in the run's own folder
  MissingFolder,  // a file in a folder that does not exist: cannot be created
  DevFull,        // opens, but every write fails
};

struct QueuedEntry {
  bool track = false;
  std::int16_t trackNumber = 0;                // when track
  std::int32_t startFrame = 0, endFrame = 0;   // when a range
  Destination destination = Destination::Folder;
  std::string name;                            // file name inside the run's folder
  std::int32_t queueId = 0;
};

enum class HostAction : std::uint8_t {
  Cancel,
  ClearQueue,
  AddRange,        // one more range, extracted by this run when it runs in place
  QueryDrive,      // status, position and table-of-contents queries of the open drive
  ChangeSettings,  // new property values in the middle of the run
  OpenTray,
  CloseTray,
  ExtractAgain,    // ExtractAudio while a run is in progress
};

struct TimedAction {
  std::size_t afterEvents = 0;  // taken inside the handler of this event (1 = the first)
  HostAction action = HostAction::QueryDrive;
};

enum class EncoderStep : std::uint8_t { CreateFile, ProcessData, CloseFile };

// The host encoder gives up once, at the given call of one of its methods (counted from 0).
struct EncoderFailure {
  EncoderStep step = EncoderStep::ProcessData;
  std::size_t atCall = 0;
  bool failingResult = true;  // a failing HRESULT; otherwise success with pVal FALSE
};

struct Settings {
  std::int32_t jitterMode = 0;
  std::int16_t jitterOverLap = 0;
  std::int16_t blocks = 27;
  std::int16_t readRetries = 3;
};

struct RunPlan {
  std::uint64_t seed = 0;
  emulator::SyntheticLayout layout;
  std::string profileName;
  emulator::DriveProfile profile;
  bool profileReadsAudio = true;
  emulator::FaultPlan faults;
  Settings settings;
  Settings changedSettings;  // what ChangeSettings writes
  bool externalEncoder = false;
  bool encoderAttached = true;
  std::optional<EncoderFailure> encoderFailure;
  std::vector<QueuedEntry> queue;
  QueuedEntry addedRange;    // what AddRange queues
  bool cancelAtOnce = false; // right after ExtractAudio returns, for a threaded run
  // The host stops pumping after this many events and destroys the control with the rest of
  // the run's events still waiting.
  std::optional<std::size_t> walkAwayAfter;
  std::vector<TimedAction> actions;
};

RunPlan MakeRunPlan(std::uint64_t seed);

// The plan in a few lines, printed with every failure of its run.
std::string Describe(const RunPlan& plan);

}  // namespace pelorin::soak

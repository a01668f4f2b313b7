// The end-to-end fixture: a virtual drive under a letter of the drive table, the real
// pass-through transport, a real drive object, the real worker and a window that records what
// the run reports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drive/cd_drive.h"
#include "emulator/disc/disc_image.h"
#include "emulator/drive/virtual_drive.h"
#include "engine/extraction_worker.h"
#include "message_recorder.h"
#include "transport/log_writer.h"
#include "transport/pass_through_transport.h"

namespace pelorin::testing {

inline constexpr char kEngineRigLetter = 'V';

struct FrameRead {
  std::int32_t lba = 0;
  std::uint32_t frames = 0;
  bool operator==(const FrameRead&) const = default;
};

// Distinct audio in every track, long enough for the read-method test at frame 1500.
std::shared_ptr<const emulator::DiscImage> SyntheticDisc(std::vector<std::int32_t> trackFrames = {3000});

class EngineRig {
 public:
  explicit EngineRig(std::shared_ptr<const emulator::DiscImage> disc, emulator::FaultPlan faults = {},
                     emulator::DriveProfile profile = {});
  ~EngineRig();
  EngineRig(const EngineRig&) = delete;
  EngineRig& operator=(const EngineRig&) = delete;

  // The drive answered its initial commands. Its read command has been chosen where it has
  // one, and the virtual drive's log cleared, so that the log holds only what a run sends.
  bool Ready() const { return ready_; }

  ExtractionWorker& Worker() { return worker_; }
  CDDrive& Drive() { return drive_; }
  emulator::VirtualDrive& Device() { return *device_; }
  MessageRecorder& Recorder() { return recorder_; }

  // Setup with the rig's drive and window and the given sink, then Start, and pump until the
  // run's end has arrived.
  bool Extract(AudioSink& sink);

  // The audio reads (READ CD) the drive received, in order.
  std::vector<FrameRead> Reads() const;
  // SET CD SPEED commands asking for single speed.
  int SingleSpeedRequests() const;
  // Bytes of the disc's frame stream, as the drive would deliver them without faults.
  std::vector<std::uint8_t> Stream(std::int64_t firstByte, std::int64_t length) const;
  std::vector<std::uint8_t> Frames(std::int32_t first, std::int32_t count) const;

 private:
  std::shared_ptr<const emulator::DiscImage> disc_;
  std::shared_ptr<emulator::VirtualDrive> device_;
  LogWriter log_;
  PassThroughTransport transport_;
  CDDrive drive_;
  MessageRecorder recorder_;
  bool ready_ = false;
  // Last: destroyed first, so that a run never outlives what it uses.
  ExtractionWorker worker_;
};

}  // namespace pelorin::testing

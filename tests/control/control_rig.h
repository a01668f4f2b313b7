// Controls on virtual drives: the drives are attached to their letters before the control is
// created, because the control finds its drives when it is constructed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/pelorin_host.h"
#include "emulator/drive/virtual_drive.h"

namespace pelorin::testing {

// Three audio tracks of 30, 20 and 10 seconds with distinct audio.
std::shared_ptr<const emulator::DiscImage> ThreeTrackDisc();
std::shared_ptr<emulator::VirtualDrive> AudioDrive(emulator::FaultPlan faults = {}, emulator::DriveProfile profile = {});

class ControlRig {
 public:
  explicit ControlRig(std::vector<std::pair<char, std::shared_ptr<emulator::VirtualDrive>>> drives);
  ~ControlRig();
  ControlRig(const ControlRig&) = delete;
  ControlRig& operator=(const ControlRig&) = delete;

  PelorinHost& Host() { return *host_; }
  CPelorinCtrl& Control() { return ControlOf(*host_); }

 private:
  std::unique_ptr<PelorinHost> host_;
};

// Records every event as a line of text, and on which thread it arrived.
class EventRecorder : public PelorinEvents {
 public:
  void ExtractionStart() override { Add("ExtractionStart"); }
  void ExtractionEnd() override { Add("ExtractionEnd"); }
  void ExtractionStatus(std::int32_t status, std::int32_t frame) override {
    Add("ExtractionStatus " + std::to_string(status) + " " + std::to_string(frame));
  }
  void ExtractingFileStart(const std::string& file, std::int32_t start, std::int32_t end, std::int32_t id) override {
    Add("ExtractingFileStart " + file + " " + std::to_string(start) + " " + std::to_string(end) + " " +
        std::to_string(id));
  }
  void ExtractingFileEnd() override { Add("ExtractingFileEnd"); }

  std::vector<std::string> lines;
  std::vector<std::uint32_t> threads;

 private:
  void Add(std::string line);
};

}  // namespace pelorin::testing

#include "control_rig.h"

#include <gtest/gtest.h>

#include "platform/drive_table.h"
#include "platform/sync.h"

namespace pelorin::testing {

std::shared_ptr<const emulator::DiscImage> ThreeTrackDisc() {
  emulator::SyntheticLayout layout;
  layout.tracks = {{.frames = 2250}, {.frames = 1500, .copyPermitted = true}, {.frames = 750}};
  layout.seed = 7;
  return emulator::DiscImage::Synthetic(layout);
}

std::shared_ptr<emulator::VirtualDrive> AudioDrive(emulator::FaultPlan faults, emulator::DriveProfile profile) {
  return std::make_shared<emulator::VirtualDrive>(ThreeTrackDisc(), std::move(profile), std::move(faults));
}

ControlRig::ControlRig(std::vector<std::pair<char, std::shared_ptr<emulator::VirtualDrive>>> drives) {
  platform::DriveTable::Set({});
  for (auto& [letter, drive] : drives) platform::DriveTable::AttachVirtualDevice(letter, drive);
  std::string error;
  host_ = PelorinHost::Create(&error);
  if (host_ == nullptr) ADD_FAILURE() << error;
}

ControlRig::~ControlRig() {
  host_.reset();
  platform::DriveTable::Reset();
}

void EventRecorder::Add(std::string line) {
  lines.push_back(std::move(line));
  threads.push_back(platform::CurrentThreadId());
}

}  // namespace pelorin::testing

#include "drive_rig.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "platform/drive_table.h"
#include "transport/pass_through_transport.h"

namespace pelorin::testing {

std::shared_ptr<const emulator::DiscImage> AudioDisc() {
  return emulator::DiscImage::Synthetic({.tracks = {{.frames = 4500}, {.frames = 4500}, {.frames = 4500}}});
}

std::shared_ptr<emulator::VirtualDrive> MakeDevice(std::shared_ptr<const emulator::DiscImage> disc,
                                                   emulator::DriveProfile profile, emulator::FaultPlan faults,
                                                   std::shared_ptr<emulator::Clock> clock) {
  return std::make_shared<emulator::VirtualDrive>(std::move(disc), std::move(profile), std::move(faults),
                                                  std::move(clock));
}

DriveRig::DriveRig(std::shared_ptr<emulator::VirtualDrive> device, LogWriter* log)
    : device_(std::move(device)), transport_(std::make_unique<PassThroughTransport>(OsClass::Windows2000)) {
  platform::DriveTable::Set({});
  platform::DriveTable::AttachVirtualDevice(kRigDriveLetter, device_);
  LogWriter* writer = log != nullptr ? log : &unusedLog_;
  drive_.EnableLogging(log != nullptr ? 1 : 0);
  initialized_ = transport_->InitializeBus(writer) && drive_.Initialize(transport_.get(), kRigDriveLetter, writer);
  ForgetCommands();
}

DriveRig::~DriveRig() {
  transport_->CloseDevice(drive_.Address());
  platform::DriveTable::Reset();
}

std::vector<std::uint8_t> DriveRig::Opcodes() const {
  std::vector<std::uint8_t> opcodes;
  for (const auto& command : Commands()) opcodes.push_back(command.Opcode());
  return opcodes;
}

std::string WithoutThreadIds(const std::string& text) {
  static const std::regex threadNumber("(Thread #:   )[0-9]+");
  return std::regex_replace(text, threadNumber, "$1<thread>");
}

std::string GoldenText(const std::string& name) {
  std::ifstream in(std::string(PELORIN_TEST_DATA_DIR) + "/drive/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace pelorin::testing

// The drive description reader on arbitrary files, beside a sheet and BIN files that its "cue"
// can name. A description that loads becomes a virtual drive, and a drive object reads its
// disc where the fault plan acts, so that what the reader let through is put to use.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bin_fixtures.h"
#include "drive/read_commands.h"
#include "drive_on_device.h"
#include "emulator/mechanism/clock.h"
#include "emulator/description/description_file.h"
#include "emulator/drive/virtual_drive.h"
#include "isolated_drives.h"
#include "platform/scsi_device.h"
#include "scratch_folder.h"

namespace {

// A "cue" is taken relative to the file's folder unless it is absolute, so one with a '/' (however
// the JSON spells it) could name a file of the system's; such inputs are left out. The same parser
// reads the document here as in the reader, so both see the same "cue".
bool CouldLeaveScratchFolder(const std::uint8_t* data, std::size_t size) {
  const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
  if (!document.is_object() || !document.contains("disc")) return false;
  const auto& disc = document["disc"];
  if (!disc.is_object() || !disc.contains("cue") || !disc["cue"].is_string()) return false;
  return disc["cue"].get<std::string>().find('/') != std::string::npos;
}

std::vector<std::int32_t> FramesWorthReading(const pelorin::emulator::FaultPlan& faults) {
  std::vector<std::int32_t> frames = {0};
  for (const auto& fault : faults.jitter) frames.push_back(fault.firstFrame);
  for (const auto& fault : faults.readErrors) frames.push_back(fault.firstFrame);
  for (const auto& fault : faults.unstable) frames.push_back(fault.firstFrame);
  for (const auto& fault : faults.corrupt) frames.push_back(fault.firstFrame);
  for (const auto& fault : faults.badQCrc) frames.push_back(fault.firstFrame);
  return frames;
}

// What the drive object never asks for: the disc's codes and CD-Text, and the sub-channel of the
// frames worth reading.
void AskForMetadata(pelorin::emulator::VirtualDrive& device, const std::vector<std::int32_t>& frames) {
  std::vector<std::uint8_t> reply(4612);
  const auto send = [&](std::vector<std::uint8_t> cdb) {
    pelorin::platform::ScsiExchange exchange;
    exchange.cdb = cdb.data();
    exchange.cdbLength = static_cast<std::uint8_t>(cdb.size());
    exchange.data = reply.data();
    exchange.dataLength = static_cast<std::uint32_t>(reply.size());
    device.Execute(exchange);
  };
  send({0x43, 0, 0x05, 0, 0, 0, 0, 0x12, 0x04, 0});  // READ TOC: CD-Text
  send({0x42, 0, 0x40, 0x02, 0, 0, 0, 0, 24, 0});    // READ SUB-CHANNEL: media catalogue number
  send({0x42, 0, 0x40, 0x03, 0, 0, 1, 0, 24, 0});    // READ SUB-CHANNEL: ISRC of track 1
  for (const std::int32_t frame : frames) {
    const auto lba = static_cast<std::uint32_t>(frame);
    for (const int selection : {0x01, 0x02}) {  // raw P-W, formatted Q
      send({0xBE, 0, static_cast<std::uint8_t>(lba >> 24), static_cast<std::uint8_t>(lba >> 16),
            static_cast<std::uint8_t>(lba >> 8), static_cast<std::uint8_t>(lba), 0, 0, 2, 0x10,
            static_cast<std::uint8_t>(selection), 0});
    }
  }
}

void UseDrive(const pelorin::emulator::DriveDescription& description) {
  // The manual clock turns a simulated read speed into no waiting at all.
  auto device = std::make_shared<pelorin::emulator::VirtualDrive>(
      description.disc, description.profile, description.faults,
      std::make_shared<pelorin::emulator::ManualClock>());
  pelorin::fuzzing::DriveOnDevice rig(device);
  pelorin::CDDrive& drive = rig.Drive();
  drive.GetTableOfContents();
  AskForMetadata(*device, FramesWorthReading(description.faults));
  if (!drive.PrepareAudioRead()) return;
  std::vector<std::uint8_t> buffer(2 * pelorin::kFrameBytes);
  for (const std::int32_t frame : FramesWorthReading(description.faults)) {
    drive.ReadFrames(frame, 2, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pelorin::fuzzing::ClearDriveSettings();
  pelorin::fuzzing::WriteBinFixtures();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (CouldLeaveScratchFolder(data, size)) return -1;
  const std::string file = pelorin::fuzzing::WriteScratchFile("input.json", {data, size});
  std::string error;
  const auto description = pelorin::emulator::LoadDescriptionFile(file, error);
  if (description) UseDrive(*description);
  return 0;
}

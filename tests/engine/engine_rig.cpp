#include "engine_rig.h"

#include "platform/drive_table.h"

namespace pelorin::testing {
namespace {

constexpr std::uint8_t kReadCd = 0xBE;
constexpr std::uint8_t kSetCdSpeed = 0xBB;

}  // namespace

std::shared_ptr<const emulator::DiscImage> SyntheticDisc(std::vector<std::int32_t> trackFrames) {
  emulator::SyntheticLayout layout;
  for (const std::int32_t frames : trackFrames) layout.tracks.push_back({.frames = frames});
  return emulator::DiscImage::Synthetic(layout);
}

EngineRig::EngineRig(std::shared_ptr<const emulator::DiscImage> disc, emulator::FaultPlan faults,
                     emulator::DriveProfile profile)
    : disc_(disc),
      device_(std::make_shared<emulator::VirtualDrive>(std::move(disc), std::move(profile), std::move(faults))),
      transport_(OsClass::Windows2000) {
  platform::DriveTable::AttachVirtualDevice(kEngineRigLetter, device_);
  ready_ = transport_.InitializeBus(&log_) && drive_.Initialize(&transport_, kEngineRigLetter, &log_);
  // Chosen here so that the log shows only the run; a drive that reads no audio fails it again
  // inside the run.
  drive_.PrepareAudioRead();
  device_->Log().Clear();
}

EngineRig::~EngineRig() {
  // The run must be over before its drive leaves the table.
  worker_.Cancel();
  platform::DriveTable::Reset();
}

bool EngineRig::Extract(AudioSink& sink) {
  const std::size_t endsBefore = recorder_.EndCount();
  if (!worker_.Setup(&drive_, &recorder_.Window(), &sink) || !worker_.Start()) return false;
  recorder_.PumpUntilEnds(endsBefore + 1);
  return true;
}

std::vector<FrameRead> EngineRig::Reads() const {
  std::vector<FrameRead> reads;
  for (const auto& command : device_->Log().Entries()) {
    if (command.Opcode() != kReadCd) continue;
    const auto& b = command.cdb;
    const auto lba = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[2]) << 24 | b[3] << 16 | b[4] << 8 | b[5]);
    reads.push_back({lba, static_cast<std::uint32_t>(b[6] << 16 | b[7] << 8 | b[8])});
  }
  return reads;
}

int EngineRig::SingleSpeedRequests() const {
  int count = 0;
  for (const auto& command : device_->Log().Entries()) {
    // 176 kB/s, 00B0h, in bytes 2-3.
    if (command.Opcode() == kSetCdSpeed && command.cdb[2] == 0x00 && command.cdb[3] == 0xB0) ++count;
  }
  return count;
}

std::vector<std::uint8_t> EngineRig::Stream(std::int64_t firstByte, std::int64_t length) const {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  disc_->ReadStream(firstByte, bytes.data(), bytes.size());
  return bytes;
}

std::vector<std::uint8_t> EngineRig::Frames(std::int32_t first, std::int32_t count) const {
  return Stream(static_cast<std::int64_t>(first) * 2352, static_cast<std::int64_t>(count) * 2352);
}

}  // namespace pelorin::testing

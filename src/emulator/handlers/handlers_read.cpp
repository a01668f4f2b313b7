// The audio read commands: each one decodes its block into a read request for the frame reader.
// Which of them a drive answers is the profile's business.
#include <optional>

#include "cd/frame_sizes.h"
#include "emulator/faults/audio_damage.h"
#include "emulator/handlers/frame_reader.h"
#include "emulator/handlers/handlers.h"

namespace pelorin::emulator {
namespace {

// READ CD expected sector types.
constexpr std::uint8_t kAnySector = 0;
constexpr std::uint8_t kCddaSector = 1;
constexpr std::uint8_t kMode1Sector = 2;
constexpr std::uint8_t kLastSectorType = 5;  // the mode 2 types: no track here has them

// The READ CD forms that drives disagree on; any other form is answered as MMC describes it.
std::optional<ReadCommand> QuirkForm(std::uint8_t sectorType, std::uint8_t fields) {
  if (sectorType == kAnySector && fields == 0x10) return ReadCommand::ReadCdUserData;
  if (sectorType == kAnySector && fields == 0xF0) return ReadCommand::ReadCdHeaders;
  if (sectorType == kAnySector && fields == 0xF8) return ReadCommand::ReadCdAllFields;
  if (sectorType == kCddaSector && fields == 0xF8) return ReadCommand::ReadCdCddaType;
  return std::nullopt;
}

ReadRequest AudioOnly(std::int32_t lba, std::uint32_t frames) {
  ReadRequest request;
  request.lba = lba;
  request.frames = frames;
  request.audioAllowed = true;
  return request;
}

}  // namespace

Outcome ReadCd(DriveState& state, const Command& command) {
  const DriveProfile& profile = state.profile;
  const std::uint8_t sectorType = (command.Byte(1) >> 2) & 0x07;
  const std::uint8_t fields = command.Byte(9);
  const std::uint8_t errorField = (fields >> 1) & 0x03;
  const std::optional<SubChannel> subChannel = SubChannelSelected(command.Byte(10), profile);
  const auto quirk = QuirkForm(sectorType, fields);
  if (quirk && !profile.Reads(*quirk)) return Outcome::Fail(sense::kInvalidFieldInCdb);
  const bool c2Supported = profile.Has(5, 4);
  if (sectorType > kLastSectorType || !subChannel || errorField == 3 || (errorField != 0 && !c2Supported)) {
    return Outcome::Fail(sense::kInvalidFieldInCdb);
  }
  if (*subChannel != SubChannel::None && fields != 0 && !profile.subChannelWithAudio) {
    return Outcome::Fail(sense::kInvalidFieldInCdb);
  }
  ReadRequest request;
  request.lba = static_cast<std::int32_t>(command.Be32(2));
  request.frames = command.Be24(6);
  request.audioAllowed = sectorType == kAnySector || sectorType == kCddaSector;
  request.dataAllowed = sectorType == kAnySector || sectorType == kMode1Sector;
  request.audioUserData = (fields & 0x10) != 0;
  const std::uint8_t headerCodes = (fields >> 5) & 0x03;
  request.dataFields = {.sync = (fields & 0x80) != 0,
                        .header = (headerCodes & 0x01) != 0,  // a MODE1 frame has no sub-header
                        .userData = (fields & 0x10) != 0,
                        .edcEcc = (fields & 0x08) != 0};
  request.errorFieldBytes = errorField == 1 ? kC2PointerBytes : errorField == 2 ? kC2AndBlockBytes : 0;
  request.leaveBufferUntouched = profile.readCdLeavesBufferUntouched;
  request.subChannel = *subChannel;
  return ReadFrames(state, command, request);
}

Outcome Read10(DriveState& state, const Command& command) {
  ReadRequest request;
  request.lba = static_cast<std::int32_t>(command.Be32(2));
  request.frames = command.Be16(7);
  const bool raw = state.blockLength == kFrameBytes;
  // Audio comes through READ(10) only with 2352-byte blocks, and only on drives that allow it.
  request.audioAllowed = raw && state.profile.Reads(ReadCommand::Read10);
  request.dataAllowed = true;
  request.dataFields = raw ? DataFields{true, true, true, true} : DataFields{.userData = true};
  // Force unit access: the one way a host can tell the drive to leave its cache out. READ CD and
  // the vendor reads have no such bit.
  request.forceMediaRead = command.Bit(1, 3);
  return ReadFrames(state, command, request);
}

Outcome VendorReadD4(DriveState& state, const Command& command) {
  if (command.length == 10 && state.profile.Reads(ReadCommand::VendorD4Ten)) {
    return ReadFrames(state, command, AudioOnly(static_cast<std::int32_t>(command.Be32(2)), command.Be16(7)));
  }
  if (command.length == 12 && state.profile.Reads(ReadCommand::VendorD4Twelve)) {
    return ReadFrames(state, command, AudioOnly(static_cast<std::int32_t>(command.Be32(2)), command.Be32(6)));
  }
  return Outcome::Fail(sense::kInvalidCommand);
}

Outcome VendorReadD5(DriveState& state, const Command& command) {
  return ReadFrames(state, command, AudioOnly(static_cast<std::int32_t>(command.Be32(2)), command.Be16(7)));
}

Outcome VendorReadD8(DriveState& state, const Command& command) {
  const std::uint8_t subCode = command.Byte(10);
  if (subCode != 0) return Outcome::Fail(sense::kInvalidFieldInCdb);
  return ReadFrames(state, command, AudioOnly(static_cast<std::int32_t>(command.Be32(2)), command.Be32(6)));
}

}  // namespace pelorin::emulator

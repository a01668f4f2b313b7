// Finding a command that returns raw CD-DA frames, and reading frames with it.
#include <algorithm>
#include <memory>
#include <new>

#include "drive/cd_drive.h"
#include "drive/read_commands.h"
#include "transport/aspi_transport.h"

namespace pelorin {

namespace {

// Twelve frames far enough in to be past any silent start of the first track.
constexpr std::int32_t kTestFirstFrame = 1500;
constexpr std::uint32_t kTestFrames = 12;
constexpr std::uint32_t kTestBytes = kTestFrames * kCddaFrameBytes;
// A drive that reports success without delivering anything leaves the fill untouched.
constexpr std::uint8_t kTestFill = 0xFF;
// The transfer length field of every read command holds 16 bits.
constexpr std::uint32_t kMaxFramesPerRead = 0xFFFF;

}  // namespace

bool CDDrive::IssueRead(const AudioReadCommand& command, std::int32_t firstFrame, std::uint32_t frameCount,
                        std::uint8_t* buffer, std::uint32_t bufferBytes) {
  SenseBuffer sense{};
  if (Execute(AudioReadCommandBlock(command, firstFrame, frameCount), buffer, bufferBytes, false, sense)) {
    return true;
  }
  StoreSense(sense);
  return false;
}

void CDDrive::ChooseReadCommand(const AudioReadCommand* command) {
  readCommand_ = command;
  readMethod_ = command == nullptr ? cddaReadNone : command->method;
}

bool CDDrive::PrepareAudioRead() {
  // Drives without CD-DA command support read audio only through READ(10) at the frame size,
  // and a disc change may have reset it, so this runs on every preparation.
  if (!GetDriveCapability(UsesCDDACmd)) {
    SetSectorSize(static_cast<std::uint16_t>(kCddaFrameBytes));
  }
  if (readCommand_ != nullptr) {
    return true;
  }
  return RunAudioReadTest();
}

bool CDDrive::RunAudioReadTest() {
  const std::unique_ptr<std::uint8_t[]> area(new (std::nothrow) std::uint8_t[kTestBytes]);
  if (area == nullptr) {
    return false;
  }
  for (const AudioReadCommand& command : kAudioReadCommands) {
    std::fill_n(area.get(), kTestBytes, kTestFill);
    if (IssueRead(command, kTestFirstFrame, kTestFrames, area.get(), kTestBytes) &&
        BufferDiffers(area.get(), kTestBytes, kTestFill)) {
      ChooseReadCommand(&command);
      LogError(DetectionSuccessLine(command), {});
      return true;
    }
  }
  LogError("Audio Read Test Failed.", {});
  return false;
}

eCDError CDDrive::ReadFrames(std::int32_t firstFrame, std::uint32_t frameCount, std::uint8_t* buffer,
                             std::uint32_t bufferBytes) {
  // Nothing is sent that could not be honoured: without a command there is nothing to send, a
  // count past the 16-bit field would read fewer frames than asked, and a buffer too small for
  // the frames would be overrun by a device that ignores the length it was given.
  if (readCommand_ == nullptr || frameCount > kMaxFramesPerRead ||
      std::uint64_t{frameCount} * kCddaFrameBytes > bufferBytes) {
    return cdUnknownError;
  }
  if (IssueRead(*readCommand_, firstFrame, frameCount, buffer, bufferBytes)) {
    return cdNoError;
  }
  return MapSenseToError(GetSenseTriple());
}

void CDDrive::SetReadMethod(std::int32_t method) { ChooseReadCommand(FindAudioReadCommand(method)); }

ReadMethod CDDrive::GetReadMethod() { return readMethod_; }

bool CDDrive::SetSectorSize(std::uint16_t blockLength) {
  const auto descriptor = BlockLengthDescriptor(blockLength);
  SenseBuffer sense{};
  if (transport_ != nullptr &&
      transport_->ModeSelect(&address_, descriptor.data(), kBlockDescriptorBytes, sense.data())) {
    return true;
  }
  RecordFailure("SetSectorSize - Standard Failed.", sense);
  // The standard list carries the descriptor behind a header that announces none, which strict
  // drives refuse; the alternate announces it, in the page format that MMC drives expect.
  const bool tenByte = address_.TenByteModeCommands == 1;
  ParameterList list = AnnouncedBlockLengthList(tenByte, blockLength);
  sense = {};
  if (Execute(ModeSelectPageFormatCommand(tenByte, list.length), list.bytes.data(), list.length, true, sense)) {
    return true;
  }
  RecordFailure("SetSectorSize - Alternate Failed.", sense);
  return false;
}

bool CDDrive::BufferDiffers(const std::uint8_t* buffer, std::uint32_t length, std::uint8_t fill) {
  return std::any_of(buffer, buffer + length, [fill](std::uint8_t byte) { return byte != fill; });
}

}  // namespace pelorin

// The command pattern, initialisation, the mechanism and playback commands, the CD-Text read,
// and the stored answers that need no command.
#include "drive/cd_drive.h"

#include <algorithm>
#include <chrono>

#include "drive/byte_order.h"
#include "drive/command_blocks.h"
#include "platform/sync.h"
#include "transport/aspi_transport.h"

namespace pelorin {

CDDrive::~CDDrive() = default;

bool CDDrive::Execute(const CommandBlock& cdb, void* data, std::uint32_t dataLength, bool dataOut,
                      SenseBuffer& sense) {
  if (transport_ == nullptr) {
    return false;
  }
  const auto sent = std::chrono::steady_clock::now();
  const bool done = transport_->ExecuteCommand(cdb.bytes.data(), &address_, cdb.length, data, dataLength,
                                               dataOut ? 1 : 0, sense.data(), kCommandTimeoutSeconds);
  const auto spent = std::chrono::steady_clock::now() - sent;
  commandNanoseconds_ += std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count();
  ++commands_;
  return done;
}

CDDrive::CommandTime CDDrive::CommandTimeSoFar() const {
  return {.seconds = static_cast<double>(commandNanoseconds_.load()) / 1e9,
          .commands = commands_.load(),
          .audioFrames = audioFramesRead_.load()};
}

bool CDDrive::Send(const CommandBlock& cdb, void* data, std::uint32_t dataLength, const char* failureText) {
  SenseBuffer sense{};
  if (Execute(cdb, data, dataLength, false, sense)) {
    return true;
  }
  RecordFailure(failureText, sense);
  return false;
}

void CDDrive::RecordFailure(const std::string& failureText, const SenseBuffer& sense) {
  StoreSense(sense);
  LogError(failureText, sense);
}

bool CDDrive::Initialize(AspiTransport* transport, char letter, LogWriter* log) {
  transport_ = transport;
  log_ = log;
  if (transport_ == nullptr || !transport_->SetDriveParameters(letter, &address_)) {
    LogError("SetDriveParameters Failed.", {});
    return false;
  }
  if (!GetInquiryData()) {
    LogError("GetInquiryData Failed.", {});
    return false;
  }
  if (!GetDriveCapabilities()) {
    LogError("GetDriveCapabilities Failed.", {});
    return false;
  }
  return true;
}

bool CDDrive::Eject() { return Send(StartStopUnitCommand(StartStopAction::Eject), nullptr, 0, "Eject Failed."); }

bool CDDrive::Load() { return Send(StartStopUnitCommand(StartStopAction::LoadAndStart), nullptr, 0, "Load Failed."); }

bool CDDrive::Stop() { return Send(StartStopUnitCommand(StartStopAction::Stop), nullptr, 0, "Stop Failed."); }

bool CDDrive::Lock() { return Send(PreventAllowMediumRemovalCommand(true), nullptr, 0, "Lock Failed."); }

bool CDDrive::Unlock() { return Send(PreventAllowMediumRemovalCommand(false), nullptr, 0, "Unlock Failed."); }

bool CDDrive::IsReady() { return Send(TestUnitReadyCommand(), nullptr, 0, "IsReady Failed."); }

bool CDDrive::ReZeroDrive() { return Send(RezeroUnitCommand(), nullptr, 0, "ReZeroDrive Failed."); }

bool CDDrive::Pause() { return Send(PauseResumeCommand(false), nullptr, 0, "Pause Failed."); }

bool CDDrive::Resume() { return Send(PauseResumeCommand(true), nullptr, 0, "Resume Failed."); }

bool CDDrive::PlayRange(std::int32_t startFrame, std::int32_t endFrame) {
  return Send(PlayAudio12Command(startFrame, endFrame), nullptr, 0, "PlayRange Failed.");
}

bool CDDrive::PlayTrack(std::int16_t track) {
  if (track < 1 || track > toc_.LastTrackNumber() || !toc_.IsTrackAudio(track)) {
    return false;
  }
  const std::int32_t start = toc_.TrackStartFrame(track);
  const std::int32_t length = toc_.TrackLengthFrames(track);
  // A drive's table may hold any addresses; wrap rather than overflow, PlayRange sends what it gets.
  const auto end = static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(length));
  return PlayRange(start, end);
}

bool CDDrive::SendSpeed(std::int16_t multiplier, const char* failureText) {
  if (!Send(SetCdSpeedCommand(SetCdSpeedValue(multiplier)), nullptr, 0, failureText)) {
    return false;
  }
  // The current-speed fields follow what the drive made of the request.
  GetDriveCapabilities();
  return true;
}

bool CDDrive::SetReadSpeed(std::int16_t multiplier) { return SendSpeed(multiplier, "SetReadSpeed Failed."); }

bool CDDrive::SetWriteSpeed(std::int16_t multiplier) { return SendSpeed(multiplier, "SetWriteSpeed Failed."); }

bool CDDrive::WaitUntilReady(std::uint32_t limit) {
  for (std::uint32_t count = 0;; ++count) {
    if (IsReady()) {
      return true;
    }
    if (count == limit) {
      return false;
    }
    platform::SleepMs(1);
  }
}

std::vector<std::uint8_t> CDDrive::ReadCdText() {
  // The header alone first, for the length of the whole answer, so that the buffer is what the
  // disc holds rather than the most a drive could ever send.
  constexpr std::uint16_t kHeaderBytes = 4;
  std::array<std::uint8_t, kHeaderBytes> header{};
  SenseBuffer sense{};
  if (!Execute(ReadCdTextCommand(kHeaderBytes), header.data(), kHeaderBytes, false, sense)) return {};
  // The length counts what follows its own two bytes; one of 2 leaves only the reserved bytes.
  const std::uint32_t announced = std::uint32_t{ReadBigEndian16(header.data())} + 2;
  if (announced <= kHeaderBytes) return {};
  // More than the allocation field holds is cut there; the packs past it are lost, not misread.
  constexpr std::uint32_t kMaxAllocation = 0xFFFF;
  std::vector<std::uint8_t> answer(std::min(announced, kMaxAllocation));
  const auto length = static_cast<std::uint16_t>(answer.size());
  if (!Execute(ReadCdTextCommand(length), answer.data(), length, false, sense)) return {};
  return answer;
}

char CDDrive::GetLetter() { return address_.DriveLetter; }

std::int16_t CDDrive::GetReservedSpeed() { return reservedSpeed_; }

void CDDrive::EnableLogging(std::uint32_t flag) { logging_ = flag; }

}  // namespace pelorin

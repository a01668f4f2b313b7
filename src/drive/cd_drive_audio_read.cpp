// Finding a command that returns raw CD-DA frames, and reading frames with it.
#include <algorithm>
#include <memory>
#include <new>

#include "drive/cd_drive.h"
#include "drive/read_commands.h"
#include "transport/aspi_transport.h"

namespace pelorin {

namespace {

// Twelve frames far enough in to be past any silent start of the first audio track.
constexpr std::int32_t kTestOffsetFrames = 1500;
constexpr std::uint32_t kTestFrames = 12;
constexpr std::uint32_t kTestBytes = kTestFrames * kFrameBytes;
// A drive that reports success without delivering anything leaves the fill untouched.
constexpr std::uint8_t kTestFill = 0xFF;
// The transfer length field of every read command holds 16 bits.
constexpr std::uint32_t kMaxFramesPerRead = 0xFFFF;

struct TestFrames {
  std::int32_t first = kTestOffsetFrames;
  std::uint32_t count = kTestFrames;
};

// A drive's read offset moves what a read delivers by up to 5880 samples, ten frames, and a drive
// that does not overread refuses a read that its offset takes before the disc's first byte or past
// its last. The test keeps that far from both ends of the audio, where the audio allows.
constexpr std::int32_t kOffsetReachFrames = 10;

// Frames past the end of the disc, or in a data track, fail with every command, and a short
// disc, or one whose audio soon gives way to data, could never be ripped. So the frames move back
// until they end inside the audio that runs on from the first audio track, short of where a read
// offset could take the read off the disc, and shrink with audio shorter than they are; without
// such a track (the table could not be read, say) they stay where they always were.
TestFrames FramesToTest(const TableOfContents& toc) {
  for (std::int32_t number = toc.FirstTrackNumber(); number <= toc.LastTrackNumber(); ++number) {
    const std::int32_t length = toc.TrackLengthFrames(number);
    if (!toc.IsTrackAudio(number) || length <= 0) {
      continue;
    }
    // A first track shorter than the test runs on into the audio tracks after it.
    std::int64_t audio = length;
    for (std::int32_t next = number + 1; next <= toc.LastTrackNumber() && toc.IsTrackAudio(next); ++next) {
      const std::int32_t nextLength = toc.TrackLengthFrames(next);
      if (nextLength <= 0) break;
      audio += nextLength;
    }
    const auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(audio, kTestFrames));
    const std::int64_t latest = audio - count - kOffsetReachFrames;
    const std::int64_t offset = latest >= kOffsetReachFrames
                                    ? std::clamp<std::int64_t>(kTestOffsetFrames, kOffsetReachFrames, latest)
                                    : (audio - count) / 2;  // too short to keep clear of both ends
    // The start comes from the drive; wrap rather than overflow, the drive refuses what it lacks.
    const auto first = static_cast<std::uint32_t>(toc.TrackStartFrame(number)) + static_cast<std::uint32_t>(offset);
    return {static_cast<std::int32_t>(first), count};
  }
  return {};
}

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
  // A command chosen by an earlier run says nothing of the disc in the drive now, and a run that
  // went ahead without one would create, and so empty, every file before its first read failed.
  // The caller has just waited for readiness, so one more test is all it takes.
  if (!IsReady()) {
    return false;
  }
  // Drives without CD-DA command support read audio only through READ(10) at the frame size,
  // and a disc change may have reset it, so this runs on every preparation.
  if (!GetDriveCapability(UsesCDDACmd)) {
    SetSectorSize(static_cast<std::uint16_t>(kFrameBytes));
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
  // A table of its own: the test runs on the extraction's thread, and the host may be reading
  // the drive's table at the same moment.
  TableOfContents toc;
  ReadTableOfContentsInto(toc);
  const TestFrames frames = FramesToTest(toc);
  const std::uint32_t bytes = frames.count * kFrameBytes;
  for (const AudioReadCommand& command : kAudioReadCommands) {
    std::fill_n(area.get(), kTestBytes, kTestFill);
    if (IssueRead(command, frames.first, frames.count, area.get(), bytes) &&
        BufferDiffers(area.get(), bytes, kTestFill)) {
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
      std::uint64_t{frameCount} * kFrameBytes > bufferBytes) {
    return cdUnknownError;
  }
  if (eCDError result = cdNoError; ReadFramesWithQ(firstFrame, frameCount, buffer, result)) return result;
  if (IssueRead(*readCommand_, firstFrame, frameCount, buffer, bufferBytes)) {
    audioFramesRead_ += frameCount;
    return cdNoError;
  }
  return MapSenseToError(GetSenseTriple());
}

eCDError CDDrive::ReadFramesWithC2(std::int32_t firstFrame, std::uint32_t frameCount, std::uint8_t* buffer,
                                   std::uint32_t bufferBytes) {
  if (frameCount > kMaxFramesPerRead || std::uint64_t{frameCount} * (kFrameBytes + kC2PointerBytes) > bufferBytes) {
    return cdUnknownError;
  }
  if (IssueRead(kReadCdWithC2, firstFrame, frameCount, buffer, bufferBytes)) {
    audioFramesRead_ += frameCount;
    return cdNoError;
  }
  return MapSenseToError(GetSenseTriple());
}

eCDError CDDrive::ReadFormattedQ(std::int32_t frame, std::uint8_t* buffer, std::uint32_t bufferBytes) {
  const std::uint32_t frames = bufferBytes / kFormattedQBytes;
  if (frames == 0) return cdUnknownError;
  if (IssueRead(kReadCdFormattedQ, frame, frames, buffer, frames * kFormattedQBytes)) return cdNoError;
  return MapSenseToError(GetSenseTriple());
}

void CDDrive::ListenForQ(QListener* listener) {
  qListener_ = listener;
  qForm_ = QWithAudio::Untried;
  if (listener == nullptr) qReadBuffer_ = {};
}

bool CDDrive::ReadFramesWithQ(std::int32_t firstFrame, std::uint32_t frameCount, std::uint8_t* buffer,
                              eCDError& result) {
  if (qListener_ == nullptr) return false;
  if (readCommand_->opcode != kReadCdOpcode) qForm_ = QWithAudio::Refused;
  if (qForm_ == QWithAudio::Untried) qForm_ = QWithAudio::FormattedQ;
  while (qForm_ != QWithAudio::Refused) {
    const bool raw = qForm_ == QWithAudio::RawPw;
    AudioReadCommand withQ = *readCommand_;
    withQ.byte10 = raw ? kSubChannelRawPw : kSubChannelFormattedQ;
    const std::uint32_t stride = kFrameBytes + (raw ? kRawPwBytes : kFormattedQBytes);
    qReadBuffer_.resize(std::size_t{frameCount} * stride);
    if (IssueRead(withQ, firstFrame, frameCount, qReadBuffer_.data(), frameCount * stride)) {
      audioFramesRead_ += frameCount;
      for (std::uint32_t i = 0; i < frameCount; ++i) {
        const std::uint8_t* frame = qReadBuffer_.data() + std::size_t{i} * stride;
        std::copy_n(frame, kFrameBytes, buffer + std::size_t{i} * kFrameBytes);
        std::array<std::uint8_t, kQBytes> q{};
        if (raw) {
          // One bit of Q in each of the 96 symbols, the frame's first bit first.
          for (std::uint32_t bit = 0; bit < kRawPwBytes; ++bit) {
            if ((frame[kFrameBytes + bit] & 0x40) != 0) q[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
          }
        } else {
          std::copy_n(frame + kFrameBytes, kQBytes, q.begin());
        }
        qListener_->FrameQ(firstFrame + static_cast<std::int32_t>(i), q);
      }
      result = cdNoError;
      return true;
    }
    const SenseTriple sense = GetSenseTriple();
    // Only a refusal of the form says the drive cannot do it; a read that failed on the disc
    // fails the same way without the sub-channel, and is the caller's to retry.
    if (sense.key != 0x05 || sense.asc != 0x24) {
      result = MapSenseToError(sense);
      return true;
    }
    qForm_ = !raw && GetDriveCapability(ReadsRW) ? QWithAudio::RawPw : QWithAudio::Refused;
  }
  qReadBuffer_ = {};
  return false;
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

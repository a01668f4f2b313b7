// The object behind one optical drive: it turns every operation into a command block for the
// shared transport, interprets the replies, and keeps what it learned (identity, capabilities,
// the chosen audio read command, the disc records, the sense of the last failure).
//
// Every operation is virtual and the drive reaches its own operations through the object, so a
// derived drive that replaces one (ReadTableOfContents, say) changes everything built on it.
// The declaration order below is the order of the table of operations; keep it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "drive/capability_page.h"
#include "drive/cd_types.h"
#include "drive/disc_records.h"
#include "drive/q_listener.h"
#include "drive/sense_data.h"
#include "drive/table_of_contents.h"
#include "transport/device_address.h"

namespace pelorin {

class AspiTransport;
class LogWriter;
struct AudioReadCommand;
struct CommandBlock;

class CDDrive {
 public:
  CDDrive() = default;
  CDDrive(const CDDrive&) = delete;
  CDDrive& operator=(const CDDrive&) = delete;

  // Sends nothing and leaves the transport and the log alone: both belong to others.
  virtual ~CDDrive();
  virtual bool Eject();
  // count frames of 2352 bytes from firstFrame into buffer, with the command PrepareAudioRead
  // chose. cdNoError on success, else the mapped sense of the failed read.
  virtual eCDError ReadFrames(std::int32_t firstFrame, std::uint32_t frameCount, std::uint8_t* buffer,
                              std::uint32_t bufferBytes);
  // count frames, each of 2352 bytes followed by its 294 bytes of C2 pointers, with READ CD,
  // whatever PrepareAudioRead chose: for a drive that claims SupportsC2Pointers.
  eCDError ReadFramesWithC2(std::int32_t firstFrame, std::uint32_t frameCount, std::uint8_t* buffer,
                            std::uint32_t bufferBytes);
  // The formatted Q sub-channel (kFormattedQBytes a frame) of as many frames from `frame` on as
  // the buffer holds, at least one, in one READ CD, whatever PrepareAudioRead chose.
  eCDError ReadFormattedQ(std::int32_t frame, std::uint8_t* buffer, std::uint32_t bufferBytes);
  // The disc's CD-Text as READ TOC format 5 returns it, its 4-byte header included. Empty when
  // the disc carries none or the drive cannot read it: most discs have none, so neither is
  // recorded as a failure.
  std::vector<std::uint8_t> ReadCdText();
  virtual ReadMethod GetReadMethod();
  virtual std::int16_t GetBufferSize();
  virtual std::int16_t GetCurrentReadSpeed();
  virtual char GetLetter();
  virtual std::string GetProduct();
  virtual std::string GetVendor();
  // Re-reads the capabilities page each time.
  virtual eCDMech GetDriveMechanismType();
  virtual SenseTriple GetSenseTriple();
  virtual std::int16_t GetMaxReadSpeed();
  virtual void GetStatus(std::int16_t& track, std::int32_t& position, eCDStatus& status);
  // Re-reads the table of contents first; after a failed read the table is empty.
  virtual const TableOfContents& GetTableOfContents();
  virtual const AtipInformation& GetATIPInfo();
  virtual const DiscInformation& GetDiscInfo();
  // Always 0: nothing sets the reserved speed. It stays so that the drive's virtual operations
  // are all there, in their order.
  virtual std::int16_t GetReservedSpeed();
  virtual bool HasCapabilityInfo();
  virtual bool Load();
  virtual bool Lock();
  // Asks first whether a disc is ready, and fails having sent nothing else when none is. Then
  // the block length (for drives without CD-DA command support) and, on the first call that
  // succeeds, the choice of read command.
  virtual bool PrepareAudioRead();
  virtual bool Initialize(AspiTransport* transport, char letter, LogWriter* log);
  virtual bool IsReady();
  virtual bool Pause();
  virtual bool PlayRange(std::int32_t startFrame, std::int32_t endFrame);
  // Uses the table of contents as last read; refuses what is not an audio track without sending.
  virtual bool PlayTrack(std::int16_t track);
  virtual bool ReadTableOfContents();
  virtual bool ReadATIPInfo();
  virtual bool Resume();
  virtual bool GetDriveCapability(std::int32_t capability);
  virtual bool ReZeroDrive();
  virtual void SetReadMethod(std::int32_t method);
  virtual void EnableLogging(std::uint32_t flag);
  virtual bool SetReadSpeed(std::int16_t multiplier);
  virtual bool Stop();
  virtual eCDError MapSenseToError(const SenseTriple& triple);
  virtual bool Unlock();
  // At most limit + 1 readiness tests with a millisecond between them.
  virtual bool WaitUntilReady(std::uint32_t limit);
  virtual bool ReadTrackInfo(TrackInformation& record, std::int32_t addressType, std::int16_t number);
  virtual bool ReadDiscInfo();
  virtual std::int16_t GetMaxWriteSpeed();
  virtual bool SetWriteSpeed(std::int16_t multiplier);
  virtual bool IsUnderrunFree();
  virtual bool GetInquiryData();
  // Always true: a drive whose page cannot be read stays usable without capability data.
  virtual bool GetDriveCapabilities();
  virtual void StoreSense(std::span<const std::uint8_t, kSenseBufferBytes> senseBuffer);
  virtual bool SetSectorSize(std::uint16_t blockLength);
  // Reads up to 12 frames inside the first audio track of the table of contents it reads.
  virtual bool RunAudioReadTest();
  virtual bool BufferDiffers(const std::uint8_t* buffer, std::uint32_t length, std::uint8_t fill);
  // The drive's event block; nothing while logging is off. data may be empty.
  virtual void LogError(const std::string& message, std::span<const std::uint8_t> data);

  // With a listener, ReadFrames asks a READ CD for each frame's Q along with its audio, in
  // the same command, and hands it on; the caller's buffer still gets the 2352 bytes a frame.
  // A drive that refuses the sub-channel with audio (05/24/00) is asked for raw P-W when its
  // page claims it, then for audio alone from then on. A read command other than READ CD has no
  // sub-channel selection: its reads stay as they are. Null: audio alone, as always.
  void ListenForQ(QListener* listener);
  // What the reads so far found; Untried again whenever a listener is set.
  QWithAudio QWithAudioForm() const { return qForm_; }
  // What the drive's commands have cost since it was made: the wall time from sending each
  // command to its status, which on a real drive is the time the drive spent on it, and the
  // audio frames its reads delivered. Safe to ask from any thread.
  struct CommandTime {
    double seconds = 0;
    std::uint64_t commands = 0;
    std::uint64_t audioFrames = 0;
  };
  CommandTime CommandTimeSoFar() const;

  // What the transport addresses and the extraction sets HeldOpen in.
  DeviceAddress* Address() { return &address_; }
  // The shared transport, for opening the device around a whole extraction; null before Initialize.
  AspiTransport* Transport() const { return transport_; }

 private:
  using SenseBuffer = std::array<std::uint8_t, kSenseBufferBytes>;

  // One command through the transport; false, with the sense untouched, before Initialize.
  bool Execute(const CommandBlock& cdb, void* data, std::uint32_t dataLength, bool dataOut, SenseBuffer& sense);
  // The command pattern: send with a fresh sense buffer and, on failure, RecordFailure.
  // data may be null when dataLength is 0.
  bool Send(const CommandBlock& cdb, void* data, std::uint32_t dataLength, const char* failureText);
  // The table read into `toc`, which need not be the drive's own.
  bool ReadTableOfContentsInto(TableOfContents& toc);
  void RecordFailure(const std::string& failureText, const SenseBuffer& sense);
  bool SendSpeed(std::int16_t multiplier, const char* failureText);
  // The audio reads store their sense but write no log block.
  bool IssueRead(const AudioReadCommand& command, std::int32_t firstFrame, std::uint32_t frameCount,
                 std::uint8_t* buffer, std::uint32_t bufferBytes);
  // ReadFrames with each frame's Q for the listener; false, having sent nothing, when the drive
  // cannot give it, so that the caller reads audio alone.
  bool ReadFramesWithQ(std::int32_t firstFrame, std::uint32_t frameCount, std::uint8_t* buffer, eCDError& result);
  bool ReadCapabilityPage(SenseBuffer& sense);
  void ClearCapabilities();
  void TakeCapabilities();
  void LogCapabilityPage();
  void ChooseReadCommand(const AudioReadCommand* command);

  // Vendor and product live in the address's Product and Vendor texts.
  DeviceAddress address_;
  std::int16_t bufferSize_ = 0;
  std::int16_t currentReadSpeed_ = 1;
  std::int16_t maxReadSpeed_ = 1;
  std::int16_t maxWriteSpeed_ = 0;
  std::int16_t currentWriteSpeed_ = 0;
  std::uint32_t underrunFree_ = 0;
  std::int16_t reservedSpeed_ = 0;  // never assigned: what GetReservedSpeed answers
  TableOfContents toc_;
  AspiTransport* transport_ = nullptr;
  std::int32_t pausedPosition_ = 0;
  CapabilityPage capabilityPage_;
  SenseTriple sense_;
  ReadMethod readMethod_ = cddaReadNone;
  LogWriter* log_ = nullptr;
  std::uint32_t logging_ = 0;
  std::uint32_t hasCapabilityInfo_ = 0;
  DiscInformation discInfo_;
  AtipInformation atipInfo_;
  const AudioReadCommand* readCommand_ = nullptr;
  QListener* qListener_ = nullptr;
  QWithAudio qForm_ = QWithAudio::Untried;
  std::vector<std::uint8_t> qReadBuffer_;  // frames and their sub-channel, kept between reads
  std::atomic<std::int64_t> commandNanoseconds_{0};
  std::atomic<std::uint64_t> commands_{0};
  std::atomic<std::uint64_t> audioFramesRead_{0};
};

}  // namespace pelorin

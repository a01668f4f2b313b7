// The control that a host creates: a thin shell over the drive manager, the diagnostic log, the
// extraction engine and its two sinks. Every method and property of its dispatch interface is a
// member here, with the interface's name and types; DispatchMap() binds them by identifier.
#pragma once

#include <cstdint>
#include <string>

#include "automation/control_base.h"
#include "automation/dispatch_table.h"
#include "automation/table_dispatch.h"
#include "control/about_dialog.h"
#include "drive/cd_controller.h"
#include "drive/cd_types.h"
#include "engine/encoder_sink.h"
#include "engine/extraction_types.h"
#include "engine/extraction_worker.h"
#include "engine/wav_file_sink.h"
#include "pelorin/control.h"
#include "transport/log_writer.h"

namespace pelorin {

class CDDrive;
class AudioSink;

class CPelorinCtrl : public automation::TableDispatch<CPelorinCtrl, automation::ControlBase>, public PelorinControl {
 public:
  CPelorinCtrl();
  ~CPelorinCtrl() override;

  static const automation::DispatchTable<CPelorinCtrl>& DispatchMap();

  // Drive list, selection and version.
  std::int16_t GetNumberOfCDDrives() override;
  std::string GetDriveLetter(std::int16_t DriveIndex) override;
  std::string GetDriveVendor(std::int16_t DriveIndex) override;
  std::string GetDriveName(std::int16_t DriveIndex) override;
  bool OpenDrive(std::int16_t DriveIndex) override;
  std::string GetVersion() override;

  // Disc, mechanism and errors: each acts on the open drive and sends nothing without one.
  bool ReadTOC() override;
  bool IsMediaLoaded() override;
  std::int16_t GetNumberOfTracks() override;
  // Not on the dispatch interface, whose hosts count tracks up to GetNumberOfTracks: the number
  // the open drive's disc starts at, so that a host can list a disc numbered from 4 as tracks 4
  // to 6. 0 without a drive or a disc.
  std::int16_t FirstTrackNumber() override;
  // Not on the dispatch interface nor a host's: the open drive itself, for a program of this
  // tree that needs what the control does not offer (a secure ripper's re-reads with C2
  // pointers, its cache flushes). Null without an open drive. Not to be used while an extraction runs.
  CDDrive* OpenedDrive() { return openDrive_; }
  std::int32_t GetTrackStartFrame(std::int16_t Track) override;
  std::int32_t GetTrackLengthFrames(std::int16_t Track) override;
  bool IsTrackAudio(std::int16_t Track) override;
  bool IsTrackCopyProhibited(std::int16_t Track) override;
  std::string GetMediaCDDBID() override;
  std::string GetMSFString(std::int32_t FrameValue) override;
  std::int16_t GetCurrentTrack() override;
  std::int32_t GetCurrentPositionFrames() override;
  eCDStatus GetDriveStatus() override;
  bool Eject() override;
  bool CloseDriveTray() override;
  bool LockDrive() override;
  bool UnlockDrive() override;
  bool IsDriveReady() override;
  bool PlayTrack(std::int16_t Track) override;
  bool PlayRange(std::int32_t StartFrame, std::int32_t EndFrame) override;
  bool Pause() override;
  bool Resume() override;
  bool StopPlay() override;
  bool SetReadSpeed(std::int16_t SpeedMultiplier) override;
  std::int16_t GetMaxReadSpeed() override;
  bool GetDriveCapability(eDriveCapabilities DriveCapability) override;
  eCDMech GetDriveMechanismType() override;
  bool HasCapabilityInfo() override;
  eCDError GetLastError() override;
  std::string GetErrorData() override;
  bool SetLogging(std::string& FileName, bool LoggingOn) override;

  // Extraction.
  bool AddRangeToExtractionQueue(std::int32_t StartFrame, std::int32_t EndFrame, const std::string& FileName,
                                 std::int32_t QueueID) override;
  bool AddTrackToExtractionQueue(std::int16_t Track, const std::string& FileName, std::int32_t QueueID) override;
  void ClearExtractionQueue() override;
  bool ExtractAudio() override;
  void CancelExtraction() override;
  bool SetEncoder(std::shared_ptr<IAudioEncoderX> Encoder) override;
  // The dispatch interface's SetEncoder: any object, asked for the encoder interface.
  bool SetEncoderObject(automation::DispatchPtr Encoder);

  // Properties.
  bool GetUseExternalEncoder() override;
  void SetUseExternalEncoder(bool value) override;
  eJitterMode GetJitterMode() override;
  void SetJitterMode(eJitterMode value) override;
  std::int16_t GetJitterOverLap() override;
  void SetJitterOverLap(std::int16_t value) override;
  std::int16_t GetBlocks() override;
  bool SetBlocks(std::int16_t value) override;
  // The dispatch interface's writer of Blocks, which raises the automation error it refuses with.
  automation::Outcome<void> PutBlocks(std::int16_t value);
  std::int16_t GetReadRetries() override;
  void SetReadRetries(std::int16_t value) override;
  // Not a property, never persisted, nor a host's: for a program of this tree that drives the
  // control itself and wants the drive given back `multiplier` (0: its highest) after each
  // block that a failed read slowed to 1x. Off for every host unless called (ExtractionWorker::kKeepSingleSpeed).
  void SetSpeedAfterRetries(std::int32_t multiplier) { worker_.SetSpeedAfterRetries(multiplier); }
  // Likewise: the speed a failed read slows the drive to while its block is retried (1x unless set).
  void SetRetrySpeed(std::int16_t multiplier) { worker_.SetRetrySpeed(multiplier); }
  // Likewise: failed attempts of a block retried before the drive is slowed (0 unless set), and
  // the frames compared without a slip after which a run drops the overlap (0, never, unless set).
  void SetFastRetries(std::int16_t attempts) { worker_.SetFastRetries(attempts); }
  void SetOverlapTrustFrames(std::int32_t frames) { worker_.SetOverlapTrustFrames(frames); }
  bool OverlapDropped() const { return worker_.OverlapDropped(); }

  void AboutBox() override;
  // Who shows the About box when the client site offers no presenter: the Windows build's
  // dialog resource. Not owned; null shows nothing.
  void SetAboutPresenter(AboutPresenter* presenter) { aboutPresenter_ = presenter; }

 protected:
  void OnSetClientSite() override;
  bool OnSetExtent(const automation::Extent& proposed) override;
  void DoPropExchange(automation::PropertyExchange& px) override;
  std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void OnDiscardedMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  // What one status query of the open drive finds; with no drive open, the no-drive answers.
  struct DriveStatus {
    std::int16_t track = 0;
    std::int32_t position = 0;
    eCDStatus status = statusAudioPlaying;
  };
  DriveStatus StatusOfOpenDrive();
  CDDrive* DriveAt(std::int16_t index) const;
  // The table of contents as the open drive reads it afresh for every query.
  const TableOfContents& FreshTableOfContents();

  // Members in the order of their construction.
  AboutDialog aboutDialog_;
  CDController driveManager_;
  LogWriter log_;
  ExtractionWorker worker_;
  WavFileSink wavSink_;
  EncoderSink encoderSink_;
  CDDrive* openDrive_ = nullptr;
  AudioSink* currentSink_ = nullptr;
  bool loggingOn_ = false;
  bool useExternalEncoder_ = false;
  AboutPresenter* aboutPresenter_ = nullptr;
};

}  // namespace pelorin

// SPDX-License-Identifier: MIT
// The control as a C++ host calls it: every method and property of its dispatch interface, with
// the interface's names and types, and the few calls a native host has beyond them. A host gets
// one from PelorinHost (pelorin/host.h) and never creates or destroys it itself.
//
// Drive methods act on the drive OpenDrive opened and answer false, 0 or "" without one; the
// extraction runs on a thread of its own and reports through the events (pelorin/events.h),
// which arrive while the host pumps its thread (PelorinHost::PumpUntilExtractionEnds).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pelorin/audio_encoder.h"
#include "pelorin/constants.h"

namespace pelorin {

// What the About box says; PelorinHost::SetAboutPresenter shows it.
struct AboutContent {
  std::string caption;
  std::string text;
  std::string button;
};

class PelorinControl {
 public:
  // Drive list, selection and version.
  virtual std::int16_t GetNumberOfCDDrives() = 0;
  virtual std::string GetDriveLetter(std::int16_t DriveIndex) = 0;
  virtual std::string GetDriveVendor(std::int16_t DriveIndex) = 0;
  virtual std::string GetDriveName(std::int16_t DriveIndex) = 0;
  virtual bool OpenDrive(std::int16_t DriveIndex) = 0;
  virtual std::string GetVersion() = 0;

  // Disc, mechanism and errors.
  virtual bool ReadTOC() = 0;
  virtual bool IsMediaLoaded() = 0;
  virtual std::int16_t GetNumberOfTracks() = 0;
  // Not on the dispatch interface, whose hosts count tracks up to GetNumberOfTracks: the number
  // the open drive's disc starts at, so that a host can list a disc numbered from 4 as tracks 4
  // to 6. 0 without a drive or a disc.
  virtual std::int16_t FirstTrackNumber() = 0;
  virtual std::int32_t GetTrackStartFrame(std::int16_t Track) = 0;
  virtual std::int32_t GetTrackLengthFrames(std::int16_t Track) = 0;
  virtual bool IsTrackAudio(std::int16_t Track) = 0;
  virtual bool IsTrackCopyProhibited(std::int16_t Track) = 0;
  virtual std::string GetMediaCDDBID() = 0;
  virtual std::string GetMSFString(std::int32_t FrameValue) = 0;
  virtual std::int16_t GetCurrentTrack() = 0;
  virtual std::int32_t GetCurrentPositionFrames() = 0;
  virtual eCDStatus GetDriveStatus() = 0;
  virtual bool Eject() = 0;
  virtual bool CloseDriveTray() = 0;
  virtual bool LockDrive() = 0;
  virtual bool UnlockDrive() = 0;
  virtual bool IsDriveReady() = 0;
  virtual bool PlayTrack(std::int16_t Track) = 0;
  virtual bool PlayRange(std::int32_t StartFrame, std::int32_t EndFrame) = 0;
  virtual bool Pause() = 0;
  virtual bool Resume() = 0;
  virtual bool StopPlay() = 0;
  virtual bool SetReadSpeed(std::int16_t SpeedMultiplier) = 0;
  virtual std::int16_t GetMaxReadSpeed() = 0;
  virtual bool GetDriveCapability(eDriveCapabilities DriveCapability) = 0;
  virtual eCDMech GetDriveMechanismType() = 0;
  virtual bool HasCapabilityInfo() = 0;
  virtual eCDError GetLastError() = 0;
  virtual std::string GetErrorData() = 0;
  // The diagnostic log of every command block, into FileName while LoggingOn.
  virtual bool SetLogging(std::string& FileName, bool LoggingOn) = 0;

  // Extraction.
  virtual bool AddRangeToExtractionQueue(std::int32_t StartFrame, std::int32_t EndFrame, const std::string& FileName,
                                         std::int32_t QueueID) = 0;
  virtual bool AddTrackToExtractionQueue(std::int16_t Track, const std::string& FileName, std::int32_t QueueID) = 0;
  virtual void ClearExtractionQueue() = 0;
  virtual bool ExtractAudio() = 0;
  virtual void CancelExtraction() = 0;
  // The encoder the extraction writes through while UseExternalEncoder is on, in place of the
  // WAV files; the control holds it until another (or null) replaces it. True when one is set.
  virtual bool SetEncoder(std::shared_ptr<IAudioEncoderX> Encoder) = 0;

  // Properties.
  virtual bool GetUseExternalEncoder() = 0;
  virtual void SetUseExternalEncoder(bool value) = 0;
  virtual eJitterMode GetJitterMode() = 0;
  virtual void SetJitterMode(eJitterMode value) = 0;
  virtual std::int16_t GetJitterOverLap() = 0;
  virtual void SetJitterOverLap(std::int16_t value) = 0;
  virtual std::int16_t GetBlocks() = 0;
  // 1 to 27 frames a read; false, and Blocks as it was, for any other number.
  virtual bool SetBlocks(std::int16_t value) = 0;
  virtual std::int16_t GetReadRetries() = 0;
  virtual void SetReadRetries(std::int16_t value) = 0;

  // Shows the About box through the host's presenter (PelorinHost::SetAboutPresenter).
  virtual void AboutBox() = 0;

 protected:
  PelorinControl() = default;
  PelorinControl(const PelorinControl&) = default;
  PelorinControl& operator=(const PelorinControl&) = default;
  // The host owns the control; nothing deletes it through this interface.
  virtual ~PelorinControl() = default;
};

}  // namespace pelorin

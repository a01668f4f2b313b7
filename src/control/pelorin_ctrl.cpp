// The control's life, its window, the drive list and the drive-facing methods.
#include "control/pelorin_ctrl.h"

#include <cstdio>

#include "automation/extent.h"
#include "automation/property_exchange.h"
#include "control/pelorin_ids.h"
#include "drive/cd_drive.h"
#include "drive/frame_math.h"

namespace pelorin {

CPelorinCtrl::CPelorinCtrl()
    : TableDispatch(automation::MakeVersion(kVersionMajor, kVersionMinor), automation::ExtentFromPixels(32, 32)) {
  // Logging is off while the drives are found, so discovery writes nothing.
  driveManager_.EnableLogging(0);
  // A failed start shows as an empty drive list.
  (void)driveManager_.Initialize(&log_);
  (void)wavSink_.Initialize();
}

CPelorinCtrl::~CPelorinCtrl() {
  worker_.Cancel();
  (void)wavSink_.ShutDown();
  // Messages still queued carry entry copies; the window hands them back to be freed.
  DestroyControlWindow();
}

void CPelorinCtrl::OnSetClientSite() {
  // Notifications are messages to the window, so a running host (or one that will not say
  // whether it runs) gets one at once; in design mode only in-place activation makes one.
  // A host that takes its site back is letting go of the control, not giving it a new home.
  if (GetClientSite() == nullptr) return;
  bool userMode = false;
  if (!AmbientUserMode(userMode) || userMode) RecreateControlWindow();
}

// The control keeps its 32 x 32 box whatever the host proposes.
bool CPelorinCtrl::OnSetExtent(const automation::Extent&) { return false; }

CDDrive* CPelorinCtrl::DriveAt(std::int16_t index) const { return driveManager_.GetDrive(index); }

std::int16_t CPelorinCtrl::GetNumberOfCDDrives() { return driveManager_.GetDriveCount(); }

std::string CPelorinCtrl::GetDriveLetter(std::int16_t DriveIndex) {
  CDDrive* drive = DriveAt(DriveIndex);
  return drive == nullptr ? std::string() : std::string(1, drive->GetLetter());
}

std::string CPelorinCtrl::GetDriveVendor(std::int16_t DriveIndex) {
  CDDrive* drive = DriveAt(DriveIndex);
  return drive == nullptr ? std::string() : drive->GetVendor();
}

std::string CPelorinCtrl::GetDriveName(std::int16_t DriveIndex) {
  CDDrive* drive = DriveAt(DriveIndex);
  return drive == nullptr ? std::string() : drive->GetProduct();
}

bool CPelorinCtrl::OpenDrive(std::int16_t DriveIndex) {
  openDrive_ = DriveAt(DriveIndex);
  if (openDrive_ == nullptr) return false;
  openDrive_->EnableLogging(loggingOn_ ? 1u : 0u);
  return true;
}

std::string CPelorinCtrl::GetVersion() {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d", kVersionMajor, kVersionMinor);
  return text;
}

const TableOfContents& CPelorinCtrl::FreshTableOfContents() { return openDrive_->GetTableOfContents(); }

bool CPelorinCtrl::ReadTOC() { return openDrive_ != nullptr && openDrive_->ReadTableOfContents(); }

bool CPelorinCtrl::IsMediaLoaded() { return ReadTOC(); }

std::int16_t CPelorinCtrl::GetNumberOfTracks() {
  return openDrive_ == nullptr ? std::int16_t{0} : static_cast<std::int16_t>(FreshTableOfContents().LastTrackNumber());
}

std::int16_t CPelorinCtrl::FirstTrackNumber() {
  return openDrive_ == nullptr ? std::int16_t{0} : FreshTableOfContents().FirstTrackNumber();
}

std::int32_t CPelorinCtrl::GetTrackStartFrame(std::int16_t Track) {
  return openDrive_ == nullptr ? 0 : FreshTableOfContents().TrackStartFrame(Track);
}

std::int32_t CPelorinCtrl::GetTrackLengthFrames(std::int16_t Track) {
  return openDrive_ == nullptr ? 0 : FreshTableOfContents().TrackLengthFrames(Track);
}

bool CPelorinCtrl::IsTrackAudio(std::int16_t Track) {
  return openDrive_ != nullptr && FreshTableOfContents().IsTrackAudio(Track);
}

bool CPelorinCtrl::IsTrackCopyProhibited(std::int16_t Track) {
  return openDrive_ != nullptr && FreshTableOfContents().IsTrackCopyProhibited(Track);
}

std::string CPelorinCtrl::GetMediaCDDBID() {
  return openDrive_ == nullptr ? std::string() : FreshTableOfContents().ComputeDiscId();
}

std::string CPelorinCtrl::GetMSFString(std::int32_t FrameValue) { return FormatMSF(FrameValue); }

CPelorinCtrl::DriveStatus CPelorinCtrl::StatusOfOpenDrive() {
  DriveStatus now;
  if (openDrive_ != nullptr) openDrive_->GetStatus(now.track, now.position, now.status);
  return now;
}

std::int16_t CPelorinCtrl::GetCurrentTrack() { return StatusOfOpenDrive().track; }
std::int32_t CPelorinCtrl::GetCurrentPositionFrames() { return StatusOfOpenDrive().position; }
eCDStatus CPelorinCtrl::GetDriveStatus() { return StatusOfOpenDrive().status; }

bool CPelorinCtrl::Eject() { return openDrive_ != nullptr && openDrive_->Eject(); }
bool CPelorinCtrl::CloseDriveTray() { return openDrive_ != nullptr && openDrive_->Load(); }
bool CPelorinCtrl::LockDrive() { return openDrive_ != nullptr && openDrive_->Lock(); }
bool CPelorinCtrl::UnlockDrive() { return openDrive_ != nullptr && openDrive_->Unlock(); }
bool CPelorinCtrl::IsDriveReady() { return openDrive_ != nullptr && openDrive_->IsReady(); }
bool CPelorinCtrl::PlayTrack(std::int16_t Track) { return openDrive_ != nullptr && openDrive_->PlayTrack(Track); }
bool CPelorinCtrl::PlayRange(std::int32_t StartFrame, std::int32_t EndFrame) {
  return openDrive_ != nullptr && openDrive_->PlayRange(StartFrame, EndFrame);
}
bool CPelorinCtrl::Pause() { return openDrive_ != nullptr && openDrive_->Pause(); }
bool CPelorinCtrl::Resume() { return openDrive_ != nullptr && openDrive_->Resume(); }
bool CPelorinCtrl::StopPlay() { return openDrive_ != nullptr && openDrive_->Stop(); }
bool CPelorinCtrl::SetReadSpeed(std::int16_t SpeedMultiplier) {
  return openDrive_ != nullptr && openDrive_->SetReadSpeed(SpeedMultiplier);
}
std::int16_t CPelorinCtrl::GetMaxReadSpeed() { return openDrive_ == nullptr ? std::int16_t{0} : openDrive_->GetMaxReadSpeed(); }
bool CPelorinCtrl::GetDriveCapability(eDriveCapabilities DriveCapability) {
  return openDrive_ != nullptr && openDrive_->GetDriveCapability(DriveCapability);
}
eCDMech CPelorinCtrl::GetDriveMechanismType() { return openDrive_ == nullptr ? mCaddy : openDrive_->GetDriveMechanismType(); }
bool CPelorinCtrl::HasCapabilityInfo() { return openDrive_ != nullptr && openDrive_->HasCapabilityInfo(); }

eCDError CPelorinCtrl::GetLastError() {
  return openDrive_ == nullptr ? cdNoError : openDrive_->MapSenseToError(openDrive_->GetSenseTriple());
}

std::string CPelorinCtrl::GetErrorData() {
  if (openDrive_ == nullptr) return {};
  const SenseTriple triple = openDrive_->GetSenseTriple();
  char text[48];
  std::snprintf(text, sizeof text, "KEY: %X ASC: %X ASCQ: %X", static_cast<unsigned>(triple.key),
                static_cast<unsigned>(triple.asc), static_cast<unsigned>(triple.ascq));
  return text;
}

bool CPelorinCtrl::SetLogging(std::string& FileName, bool LoggingOn) {
  if (LoggingOn && !log_.Open(FileName)) return false;
  driveManager_.EnableLogging(LoggingOn ? 1u : 0u);
  if (openDrive_ != nullptr) openDrive_->EnableLogging(LoggingOn ? 1u : 0u);
  loggingOn_ = LoggingOn;
  return true;
}

void CPelorinCtrl::AboutBox() {
  auto* sitePresenter = dynamic_cast<AboutPresenter*>(GetClientSite().get());
  aboutDialog_.DoModal(sitePresenter != nullptr ? sitePresenter : aboutPresenter_);
}

}  // namespace pelorin

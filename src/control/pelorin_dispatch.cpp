// The control's dispatch interface: the one list of its methods and properties, with their
// identifiers, names, parameters and help strings. The type library is checked against it.
#include "automation/dispatchable.h"
#include "control/pelorin_ctrl.h"
#include "control/pelorin_ids.h"

namespace pelorin {

const automation::DispatchTable<CPelorinCtrl>& CPelorinCtrl::DispatchMap() {
  using automation::Params;
  using automation::Visibility;
  using C = CPelorinCtrl;
  static const automation::DispatchTable<C> table = [] {
    automation::DispatchTable<C> t(kProgId, kHelpFile);
    t.Property(2, "UseExternalEncoder", &C::GetUseExternalEncoder, &C::SetUseExternalEncoder,
               "Returns/Sets the use of an external encoder.")
        .Property(3, "JitterMode", &C::GetJitterMode, &C::SetJitterMode, "Returns/Sets the jitter mode.")
        .Property(4, "JitterOverLap", &C::GetJitterOverLap, &C::SetJitterOverLap,
                  "Returns/Sets the block overlap for jitter correction.")
        .Property(5, "Blocks", &C::GetBlocks, &C::PutBlocks,
                  "Returns/Sets the number of blocks for the extraction process.")
        .Property(6, "ReadRetries", &C::GetReadRetries, &C::SetReadRetries,
                  "Returns/Sets the number of read retries during extraction.")
        .Method(7, "CancelExtraction", &C::CancelExtraction, "Cancels the extraction process.")
        .Method(8, "Eject", &C::Eject, "Eject the disc.")
        .Method(9, "GetCurrentPositionFrames", &C::GetCurrentPositionFrames, "Get the current CD position.")
        .Method(10, "GetCurrentTrack", &C::GetCurrentTrack, "Get the current playback track.")
        .Method(11, "GetDriveLetter", &C::GetDriveLetter, Params{"DriveIndex"}, "Get a drive's letter.")
        .Method(12, "GetDriveVendor", &C::GetDriveVendor, Params{"DriveIndex"}, "Get a drive's manufacturer.")
        .Method(13, "GetDriveName", &C::GetDriveName, Params{"DriveIndex"}, "Get a drive's system name.")
        .Method(14, "GetMediaCDDBID", &C::GetMediaCDDBID, "Get a disc's ID for a database service.")
        .Method(15, "GetNumberOfCDDrives", &C::GetNumberOfCDDrives, "Get the number of CD drives.")
        .Method(16, "GetNumberOfTracks", &C::GetNumberOfTracks, "Get the number of tracks on a disc.")
        .Method(17, "GetTrackLengthFrames", &C::GetTrackLengthFrames, Params{"Track"}, "Get a track's length in frames.")
        .Method(18, "GetTrackStartFrame", &C::GetTrackStartFrame, Params{"Track"}, "Get a track's starting frame.")
        .Method(19, "IsDriveReady", &C::IsDriveReady, "Indicates if the drive is ready to accept commands.")
        .Method(20, "IsTrackAudio", &C::IsTrackAudio, Params{"Track"}, "Indicates if a track is an audio track.")
        .Method(21, "IsTrackCopyProhibited", &C::IsTrackCopyProhibited, Params{"Track"},
                "Indicates if a track should be copied.")
        .Method(22, "CloseDriveTray", &C::CloseDriveTray, "Closes the drive tray.")
        .Method(23, "LockDrive", &C::LockDrive, "Prevents media removal.")
        .Method(24, "Pause", &C::Pause, "Pauses audio playback.")
        .Method(25, "PlayTrack", &C::PlayTrack, Params{"Track"}, "Play a track.")
        .Method(26, "PlayRange", &C::PlayRange, Params{"StartFrame", "EndFrame"}, "Play a range of frames.")
        .Method(27, "AddRangeToExtractionQueue", &C::AddRangeToExtractionQueue,
                Params{"StartFrame", "EndFrame", "FileName", "QueueID"}, "Add a range of frames to the extraction queue.")
        .Method(28, "AddTrackToExtractionQueue", &C::AddTrackToExtractionQueue, Params{"Track", "FileName", "QueueID"},
                "Add a track to the extraction queue.")
        .Method(29, "ReadTOC", &C::ReadTOC, "Read the Table of Contents.")
        .Method(30, "Resume", &C::Resume, "Resume audio playback.")
        .Method(31, "StopPlay", &C::StopPlay, "Stop audio playback.")
        .Method(32, "GetDriveStatus", &C::GetDriveStatus, "Get the current drive status.")
        .Method(33, "GetMSFString", &C::GetMSFString, Params{"FrameValue"},
                "Convert a frame value to an MM:SS:FF formatted string.")
        .Method(34, "SetReadSpeed", &C::SetReadSpeed, Params{"SpeedMultiplier"}, "Set the read speed of the drive.")
        .Method(35, "GetDriveCapability", &C::GetDriveCapability, Params{"DriveCapability"}, "Get a drive capability.")
        .Method(36, "GetMaxReadSpeed", &C::GetMaxReadSpeed, "Get the maximum read speed for the drive.")
        .Method(37, "GetDriveMechanismType", &C::GetDriveMechanismType, "Get the drive mechanism type.")
        .Method(38, "HasCapabilityInfo", &C::HasCapabilityInfo, "Indicates if the drive has capability information.")
        .Method(39, "SetLogging", &C::SetLogging, Params{"FileName", "LoggingOn"}, "Hidden logging method.",
                Visibility::Hidden)
        .Method(40, "GetLastError", &C::GetLastError, "Returns the last drive error.")
        .Method(41, "ClearExtractionQueue", &C::ClearExtractionQueue, "Clear the extraction queue.")
        .Method(42, "GetErrorData", &C::GetErrorData, "Get raw error data as a string.")
        .Method(43, "OpenDrive", &C::OpenDrive, Params{"DriveIndex"}, "Open a drive for use.")
        .Method(44, "ExtractAudio", &C::ExtractAudio, "Start the extraction process.")
        .Method(45, "SetEncoder", &C::SetEncoderObject, Params{"Encoder"}, "Set an external encoder.")
        .Method(46, "IsMediaLoaded", &C::IsMediaLoaded, "Indicates if media is loaded.")
        .Method(47, "GetVersion", &C::GetVersion, "Version of Pelorin.")
        .Method(48, "UnlockDrive", &C::UnlockDrive, "Allows media removal.")
        .Method(automation::kDispIdAboutBox, "AboutBox", &C::AboutBox, "");
    return t;
  }();
  return table;
}

}  // namespace pelorin

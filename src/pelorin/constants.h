// SPDX-License-Identifier: MIT
// The control's published enumerations, as its type library declares them: what its methods,
// properties and events take and give. The layers below the control use the same types, so
// that a value passes from the drive to the host unchanged.
#pragma once

#include <cstdint>

namespace pelorin {

// Why the last failed drive command failed. The member names, including their misspellings, and
// the values are part of the published type library, so neither may change.
enum eCDError : std::int32_t {
  cdNoAdditionalErrorData = 1000,
  cdIOTerminated = 1001,
  cdLogicalUnitNotReady = 1002,
  cdLogicalUnitCommFailed = 1003,
  cdDeviceTrackingError = 1004,
  cdWriteGenericError = 1005,
  cdWriteRecoveryNeeded = 1006,
  cdWriteRecoveryFailed = 1007,
  cdWriteLossOfStreaming = 1008,
  cdReadUnrecovered = 1009,
  cdReadRetriesExhausted = 1010,
  cdReadErrorTooLong = 1011,
  cdReadLECUncorrectable = 1012,
  cdReadCIRCUnrecovered = 1013,
  cdReadUPCEANFailed = 1014,
  cdReadISRCFailed = 1015,
  cdReadLossOfStreaming = 1016,
  cdPositioningError = 1017,
  cdParameterListLengthError = 1018,
  cdSynchronousTransferError = 1019,
  cdInvalidCommandCode = 1020,
  cdLBAOutOfRange = 1021,
  cdInvalidCDBField = 1022,
  cdInvalidParamterListField = 1023,
  cdParameterNotSupported = 1024,
  cdParamterValueInvalid = 1025,
  cdBusOrDeviceReset = 1026,
  cdParametersChanged = 1027,
  cdIncompatibleMedium = 1028,
  cdReadUnknownMediumFormat = 1029,
  cdReadIncompatibleMediumFormat = 1030,
  cdWriteUnknownMediumFormat = 1031,
  cdIncompatibleWriteFormat = 1032,
  cdMediaNotPresent = 1033,
  cdLogicalUnitFailure = 1034,
  cdLogicalUnitTimedOut = 1035,
  cdEraseFailed = 1036,
  cdUnableToRecoverTOC = 1037,
  cdEndOfUserAreaOnTrack = 1038,
  cdPacketDoesNotFit = 1039,
  cdIllegalTrackMode = 1040,
  cdInvalidPacketSize = 1041,
  cdSessionFixationError = 1042,
  cdSessionFixationErrorLeadIn = 1043,
  cdSessionFixationErrorLeadOut = 1044,
  cdSessionFixationIncompleteTrack = 1045,
  cdEmptyPartialReservedTrack = 1046,
  cdPowerCalibrationFull = 1047,
  cdPowerCalibrationAreaError = 1048,
  cdPMAUpdateFailure = 1049,
  cdPMAFull = 1050,
  cdUnknownError = 1051,
  // The success result of a frame read; no stored sense ever maps to it.
  cdNoError = 1052,
  cdNoSeekComplete = 1053,
};

// What GetDriveStatus finds the drive doing. No operation produces statusNoStatus; it stays for the
// type library's sake.
enum eCDStatus : std::int32_t {
  statusAudioPlaying = 0,
  statusAudioPaused = 1,
  statusNoMedia = 2,
  statusNoStatus = 3,
  statusMediaLoaded = 4,
};

// One member per bit of the drive's capabilities page (MODE SENSE page 2Ah) that the host may ask
// about with GetDriveCapability. The misspellings are published and stay.
enum eDriveCapabilities : std::int32_t {
  ReadsCDR = 0,
  ReadsCDRW = 1,
  ReadsFPMethod2 = 2,
  ReadsDVDROM = 3,
  ReadsDVDR = 4,
  ReadsDVDRam = 5,
  WritesCDR = 6,
  WritesCDRW = 7,
  WritesTest = 8,
  WriteDVDR = 9,
  WriteDVDRam = 10,
  PlaysAudio = 11,
  DeliversComposite = 12,
  SupportsDigitalPort1 = 13,
  SupportsDigitalPort2 = 14,
  ReadsMode2Form1 = 15,
  ReadsMode2Form2 = 16,
  ReadsMultiSession = 17,
  UsesCDDACmd = 18,
  AccurateCDDA = 19,
  ReadsRW = 20,
  ReadsRWSubDeint = 21,
  SupportsC2Pointers = 22,
  ReadsISRC = 23,
  ReadsUPC = 24,
  ReadsBarCode = 25,
  LockSupported = 26,
  LockState = 27,
  PreventAllowJumper = 28,
  EjectSupported = 29,
  SupportsSeprateVolume = 30,
  SupportsMuteSeperate = 31,
  SupportsDiscPresent = 32,
  SWSlotSelect = 33,
  SupportsSideChange = 34,
  ReadsPWLeadIn = 35,
};

// The loading mechanism. Codes 3, 6 and 7 of the page have no member of their own.
enum eCDMech : std::int32_t {
  mCaddy = 0,
  mTray = 1,
  mPopup = 2,
  mUnknown = 3,
  mTopChanger = 4,
  mMagazine = 5,
};

// Which blocks have their overlap compared with the block before. Any other value behaves
// as Always.
enum eJitterMode : std::int32_t {
  None = 0,
  OnError = 1,
  Always = 2,
};

// What an ExtractionStatus event reports. The values are published; keep them.
enum eExtractStatus : std::int32_t {
  JitterDetected = 0,
  JitterCorrected = 1,
  JitterError = 2,
  SpeedAdjusted = 3,
  ReadFailed = 4,
  RetryRead = 5,
  RetryFailed = 6,
  ReadingData = 7,
  FileAborted = 8,
  BufferInitError = 9,
  FileCreateError = 10,
  FileWriteError = 11,
  FileCloseError = 12,
  InitDriveError = 13,
  Cancelled = 14,
};

// Sent like a status but not a member of the published enumeration: a block failed every
// attempt after too many retried attempts in its file, and the file is given up.
inline constexpr std::int32_t kRetryLimitExceeded = 15;

}  // namespace pelorin

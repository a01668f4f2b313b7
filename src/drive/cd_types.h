// Enumerations of the drive layer that travel through the type library unchanged.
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

}  // namespace pelorin

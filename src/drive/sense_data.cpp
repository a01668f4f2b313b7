#include "drive/sense_data.h"

#include <array>

namespace pelorin {

namespace {

constexpr std::size_t kKeyOffset = 2;
constexpr std::size_t kAscOffset = 12;
constexpr std::size_t kAscqOffset = 13;

struct SenseRow {
  std::uint8_t key;
  std::uint8_t asc;
  std::uint8_t ascq;
  bool anyAscq;  // the qualifier only refines a condition the host does not distinguish
  eCDError error;
};

constexpr bool kAnyAscq = true;
constexpr bool kExactAscq = false;

// The first matching row wins. Rows run in order of their error value; no triple matches two.
constexpr std::array kSenseRows = {
    SenseRow{0x00, 0x00, 0x00, kExactAscq, cdNoAdditionalErrorData},
    SenseRow{0x0B, 0x00, 0x06, kExactAscq, cdIOTerminated},
    SenseRow{0x02, 0x04, 0x00, kAnyAscq, cdLogicalUnitNotReady},
    SenseRow{0x04, 0x08, 0x00, kAnyAscq, cdLogicalUnitCommFailed},
    SenseRow{0x04, 0x09, 0x00, kAnyAscq, cdDeviceTrackingError},
    SenseRow{0x03, 0x0C, 0x00, kExactAscq, cdWriteGenericError},
    SenseRow{0x03, 0x0C, 0x07, kExactAscq, cdWriteRecoveryNeeded},
    SenseRow{0x03, 0x0C, 0x08, kExactAscq, cdWriteRecoveryFailed},
    SenseRow{0x03, 0x0C, 0x09, kExactAscq, cdWriteLossOfStreaming},
    SenseRow{0x03, 0x11, 0x00, kExactAscq, cdReadUnrecovered},
    SenseRow{0x03, 0x11, 0x01, kExactAscq, cdReadRetriesExhausted},
    SenseRow{0x03, 0x11, 0x02, kExactAscq, cdReadErrorTooLong},
    SenseRow{0x03, 0x11, 0x05, kExactAscq, cdReadLECUncorrectable},
    SenseRow{0x03, 0x11, 0x06, kExactAscq, cdReadCIRCUnrecovered},
    SenseRow{0x03, 0x11, 0x0F, kExactAscq, cdReadUPCEANFailed},
    SenseRow{0x03, 0x11, 0x10, kExactAscq, cdReadISRCFailed},
    SenseRow{0x0B, 0x11, 0x11, kExactAscq, cdReadLossOfStreaming},
    SenseRow{0x03, 0x15, 0x00, kAnyAscq, cdPositioningError},
    SenseRow{0x05, 0x1A, 0x00, kExactAscq, cdParameterListLengthError},
    SenseRow{0x04, 0x1B, 0x00, kExactAscq, cdSynchronousTransferError},
    SenseRow{0x05, 0x20, 0x00, kExactAscq, cdInvalidCommandCode},
    SenseRow{0x05, 0x21, 0x00, kExactAscq, cdLBAOutOfRange},
    SenseRow{0x05, 0x24, 0x00, kExactAscq, cdInvalidCDBField},
    SenseRow{0x05, 0x26, 0x00, kExactAscq, cdInvalidParamterListField},
    SenseRow{0x05, 0x26, 0x01, kExactAscq, cdParameterNotSupported},
    SenseRow{0x05, 0x26, 0x02, kExactAscq, cdParamterValueInvalid},
    SenseRow{0x06, 0x29, 0x00, kAnyAscq, cdBusOrDeviceReset},
    SenseRow{0x06, 0x2A, 0x00, kAnyAscq, cdParametersChanged},
    SenseRow{0x02, 0x30, 0x00, kExactAscq, cdIncompatibleMedium},
    SenseRow{0x02, 0x30, 0x01, kExactAscq, cdReadUnknownMediumFormat},
    SenseRow{0x02, 0x30, 0x02, kExactAscq, cdReadIncompatibleMediumFormat},
    SenseRow{0x02, 0x30, 0x04, kExactAscq, cdWriteUnknownMediumFormat},
    SenseRow{0x02, 0x30, 0x05, kExactAscq, cdIncompatibleWriteFormat},
    SenseRow{0x02, 0x3A, 0x00, kAnyAscq, cdMediaNotPresent},
    SenseRow{0x06, 0x3B, 0x00, kAnyAscq, cdMediaNotPresent},
    SenseRow{0x04, 0x3E, 0x01, kExactAscq, cdLogicalUnitFailure},
    SenseRow{0x04, 0x3E, 0x02, kExactAscq, cdLogicalUnitTimedOut},
    SenseRow{0x03, 0x51, 0x00, kExactAscq, cdEraseFailed},
    SenseRow{0x03, 0x57, 0x00, kExactAscq, cdUnableToRecoverTOC},
    SenseRow{0x05, 0x63, 0x00, kExactAscq, cdEndOfUserAreaOnTrack},
    SenseRow{0x05, 0x63, 0x01, kExactAscq, cdPacketDoesNotFit},
    SenseRow{0x05, 0x64, 0x00, kExactAscq, cdIllegalTrackMode},
    SenseRow{0x05, 0x64, 0x01, kExactAscq, cdInvalidPacketSize},
    SenseRow{0x03, 0x72, 0x00, kExactAscq, cdSessionFixationError},
    SenseRow{0x03, 0x72, 0x01, kExactAscq, cdSessionFixationErrorLeadIn},
    SenseRow{0x03, 0x72, 0x02, kExactAscq, cdSessionFixationErrorLeadOut},
    SenseRow{0x05, 0x72, 0x03, kExactAscq, cdSessionFixationIncompleteTrack},
    SenseRow{0x05, 0x72, 0x04, kExactAscq, cdEmptyPartialReservedTrack},
    SenseRow{0x03, 0x73, 0x02, kExactAscq, cdPowerCalibrationFull},
    SenseRow{0x03, 0x73, 0x03, kExactAscq, cdPowerCalibrationAreaError},
    SenseRow{0x03, 0x73, 0x04, kExactAscq, cdPMAUpdateFailure},
    SenseRow{0x03, 0x73, 0x05, kExactAscq, cdPMAFull},
    SenseRow{0x03, 0x73, 0x06, kExactAscq, cdPMAFull},
    SenseRow{0x03, 0x02, 0x00, kExactAscq, cdNoSeekComplete},
};

constexpr bool Matches(const SenseRow& row, const SenseTriple& triple) {
  return row.key == triple.key && row.asc == triple.asc && (row.anyAscq || row.ascq == triple.ascq);
}

}  // namespace

SenseTriple ExtractSenseTriple(std::span<const std::uint8_t, kSenseBufferBytes> senseBuffer) {
  return SenseTriple{senseBuffer[kKeyOffset], senseBuffer[kAscOffset], senseBuffer[kAscqOffset]};
}

eCDError MapSenseToError(const SenseTriple& triple) {
  for (const SenseRow& row : kSenseRows) {
    if (Matches(row, triple)) {
      return row.error;
    }
  }
  return cdUnknownError;
}

}  // namespace pelorin

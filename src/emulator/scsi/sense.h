// Sense data as the virtual drive reports it: a key, ASC and ASCQ, written out in the fixed
// format (response code 70h) that every transport of ours copies back to its caller.
#pragma once

#include <cstdint>
#include <string>

#include "platform/scsi_device.h"

namespace pelorin::emulator {

struct SenseTriple {
  std::uint8_t key = 0;
  std::uint8_t asc = 0;
  std::uint8_t ascq = 0;
  friend bool operator==(const SenseTriple&, const SenseTriple&) = default;
};

// The answers real drives give for the situations the emulator reproduces.
namespace sense {
inline constexpr SenseTriple kNoMediumTrayClosed{0x02, 0x3A, 0x01};
inline constexpr SenseTriple kNoMediumTrayOpen{0x02, 0x3A, 0x02};
inline constexpr SenseTriple kBecomingReady{0x02, 0x04, 0x01};
inline constexpr SenseTriple kUnrecoveredReadError{0x03, 0x11, 0x00};
inline constexpr SenseTriple kParameterListLengthError{0x05, 0x1A, 0x00};
inline constexpr SenseTriple kInvalidCommand{0x05, 0x20, 0x00};
inline constexpr SenseTriple kLbaOutOfRange{0x05, 0x21, 0x00};
inline constexpr SenseTriple kInvalidFieldInCdb{0x05, 0x24, 0x00};
inline constexpr SenseTriple kInvalidFieldInParameterList{0x05, 0x26, 0x00};
inline constexpr SenseTriple kCommandSequenceError{0x05, 0x2C, 0x00};
inline constexpr SenseTriple kSavingParametersNotSupported{0x05, 0x39, 0x00};
inline constexpr SenseTriple kMediumRemovalPrevented{0x05, 0x53, 0x02};
inline constexpr SenseTriple kIllegalModeForTrack{0x05, 0x64, 0x00};
}  // namespace sense

inline constexpr std::uint8_t kFixedSenseLength = 18;

// Writes CHECK CONDITION and 18 bytes of fixed-format sense into the exchange.
void SetCheckCondition(platform::ScsiExchange& exchange, SenseTriple triple);

// "KK/AA/QQ" in hexadecimal, the form the description file and the docs use.
std::string FormatSense(SenseTriple triple);
// Parses "KK/AA/QQ"; false when the text is not three hexadecimal bytes.
bool ParseSense(const std::string& text, SenseTriple& triple);

}  // namespace pelorin::emulator

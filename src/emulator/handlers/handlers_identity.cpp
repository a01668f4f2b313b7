#include <algorithm>
#include <cstring>

#include "emulator/handlers/handlers.h"

namespace pelorin::emulator {
namespace {

constexpr std::size_t kInquiryLength = 36;

void PutText(std::uint8_t* at, std::size_t width, const std::string& text) {
  std::memset(at, ' ', width);
  std::memcpy(at, text.data(), std::min(width, text.size()));
}

}  // namespace

Outcome Inquiry(DriveState& state, const Command& command) {
  const bool vitalProductData = command.Bit(1, 0);
  if (vitalProductData || command.Byte(2) != 0) return Outcome::Fail(sense::kInvalidFieldInCdb);
  std::uint8_t reply[kInquiryLength] = {};
  reply[0] = 0x05;                      // peripheral device type: CD/DVD device
  reply[1] = 0x80;                      // removable medium
  reply[2] = 0x00;                      // no version claimed, as ATAPI drives answer
  reply[3] = 0x02;                      // response data format
  reply[4] = kInquiryLength - 5;        // additional length
  PutText(reply + 8, 8, state.profile.vendor);
  PutText(reply + 16, 16, state.profile.product);
  PutText(reply + 32, 4, state.profile.revision);
  return Reply(command, reply, sizeof reply, command.Be16(3));
}

}  // namespace pelorin::emulator

// Who the drive is (INQUIRY) and what it can do (mode page 2Ah).
#include <algorithm>

#include "drive/byte_order.h"
#include "drive/cd_drive.h"
#include "drive/command_blocks.h"
#include "drive/frame_math.h"
#include "transport/aspi_transport.h"
#include "transport/log_writer.h"

namespace pelorin {

namespace {

constexpr std::uint8_t kInquiryReplyBytes = 36;
constexpr std::uint8_t kCapabilitiesPageCode = 0x2A;

// An INQUIRY text field up to its first zero byte; the blanks that pad it stay.
std::string TextField(const std::uint8_t* field, std::size_t width) {
  const std::uint8_t* end = std::find(field, field + width, std::uint8_t{0});
  return std::string(field, end);
}

}  // namespace

bool CDDrive::GetInquiryData() {
  std::array<std::uint8_t, kInquiryReplyBytes> reply{};
  if (!Send(InquiryCommand(kInquiryReplyBytes), reply.data(), kInquiryReplyBytes, "Inquiry Command Failed.")) {
    return false;
  }
  address_.Vendor = TextField(&reply[8], 8);
  address_.Product = TextField(&reply[16], 16);
  return true;
}

bool CDDrive::ReadCapabilityPage(SenseBuffer& sense) {
  if (transport_ == nullptr) {
    return false;
  }
  std::uint8_t pageLength = 0;  // the page is taken at its full 26 bytes whatever the drive says
  return transport_->ModeSense(&address_, kCapabilitiesPageCode, capabilityPage_.bytes.data(), CapabilityPage::kBytes,
                               &pageLength, sense.data());
}

void CDDrive::ClearCapabilities() {
  capabilityPage_ = {};
  hasCapabilityInfo_ = 0;
  bufferSize_ = 0;
  maxReadSpeed_ = 0;
  currentReadSpeed_ = 0;
}

void CDDrive::TakeCapabilities() {
  const auto& page = capabilityPage_.bytes;
  hasCapabilityInfo_ = 1;
  bufferSize_ = static_cast<std::int16_t>(ReadBigEndian16(&page[12]));
  maxReadSpeed_ = SpeedToMultiple(ReadBigEndian16(&page[8]));
  currentReadSpeed_ = SpeedToMultiple(ReadBigEndian16(&page[14]));
  maxWriteSpeed_ = SpeedToMultiple(ReadBigEndian16(&page[18]));
  currentWriteSpeed_ = SpeedToMultiple(ReadBigEndian16(&page[20]));
  underrunFree_ = IsUnderrunFreePage(capabilityPage_) ? 1 : 0;
}

void CDDrive::LogCapabilityPage() {
  if (logging_ == 0 || log_ == nullptr) {
    return;
  }
  log_->WriteBytes(std::string("Drive Capabilities ") + address_.DriveLetter + ": " + address_.Vendor + " " +
                       address_.Product,
                   capabilityPage_.bytes);
  log_->WriteLine(kLogSeparatorLine);
}

bool CDDrive::GetDriveCapabilities() {
  ClearCapabilities();
  // Every read starts with the 10-byte form; only a refusal of it falls back to the 6-byte one.
  address_.TenByteModeCommands = 1;
  SenseBuffer sense{};
  if (!ReadCapabilityPage(sense)) {
    RecordFailure("Sense Drive Capabilities 10 Failed.", sense);
    address_.TenByteModeCommands = 0;
    sense = {};
    if (!ReadCapabilityPage(sense)) {
      RecordFailure("Sense Drive Capabilities 6 Failed.", sense);
      return true;
    }
  }
  TakeCapabilities();
  LogCapabilityPage();
  return true;
}

bool CDDrive::GetDriveCapability(std::int32_t capability) { return ReadCapabilityBit(capabilityPage_, capability); }

eCDMech CDDrive::GetDriveMechanismType() {
  if (!GetDriveCapabilities()) {
    return mUnknown;
  }
  // Without a page there is no mechanism code; the cleared page would claim a caddy.
  if (!HasCapabilityInfo()) {
    return mUnknown;
  }
  return MechanismOfPage(capabilityPage_);
}

bool CDDrive::HasCapabilityInfo() { return hasCapabilityInfo_ != 0; }

std::int16_t CDDrive::GetBufferSize() { return bufferSize_; }

std::int16_t CDDrive::GetCurrentReadSpeed() { return currentReadSpeed_; }

std::int16_t CDDrive::GetMaxReadSpeed() { return maxReadSpeed_; }

std::int16_t CDDrive::GetMaxWriteSpeed() { return maxWriteSpeed_; }

bool CDDrive::IsUnderrunFree() { return underrunFree_ != 0; }

std::string CDDrive::GetProduct() { return address_.Product; }

std::string CDDrive::GetVendor() { return address_.Vendor; }

}  // namespace pelorin

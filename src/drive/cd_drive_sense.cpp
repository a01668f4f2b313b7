// What a drive keeps of a failure, and the block it writes to the diagnostic log.
#include "drive/cd_drive.h"
#include "platform/sync.h"
#include "transport/log_writer.h"

namespace pelorin {

void CDDrive::StoreSense(std::span<const std::uint8_t, kSenseBufferBytes> senseBuffer) {
  sense_ = ExtractSenseTriple(senseBuffer);
}

SenseTriple CDDrive::GetSenseTriple() { return sense_; }

eCDError CDDrive::MapSenseToError(const SenseTriple& triple) { return ::pelorin::MapSenseToError(triple); }

void CDDrive::LogError(const std::string& message, std::span<const std::uint8_t> data) {
  if (logging_ == 0 || log_ == nullptr) {
    return;
  }
  log_->WriteLine(message + "  - " + address_.DriveLetter + ": " + address_.Vendor + " " + address_.Product);
  log_->WriteUnsigned("Thread #: ", platform::CurrentThreadId());
  if (!data.empty()) {
    log_->WriteBytes("Sense Data: ", data);
  }
  log_->WriteLine(kLogSeparatorLine);
}

}  // namespace pelorin

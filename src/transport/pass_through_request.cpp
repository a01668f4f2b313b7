#include "transport/pass_through_request.h"

#include <cstddef>
#include <cstring>

namespace pelorin {

void FillPassThroughBlock(platform::PassThroughDirectBlock& block, const std::uint8_t* cdb, std::uint8_t cdbLength,
                          void* data, std::uint32_t dataLength, bool dataOut, std::uint32_t timeoutSeconds) {
  std::memset(&block, 0, sizeof block);
  platform::ScsiPassThroughDirect& sptd = block.sptd;
  sptd.Length = static_cast<std::uint16_t>(sizeof sptd);
  sptd.CdbLength = cdbLength;
  sptd.SenseInfoLength = kPassThroughSenseLength;
  // Commands without data travel as reads, as the system's driver expects a direction.
  sptd.DataIn = dataOut ? platform::kScsiIoctlDataOut : platform::kScsiIoctlDataIn;
  sptd.DataTransferLength = dataLength;
  sptd.TimeOutValue = timeoutSeconds;
  sptd.DataBuffer = data;
  // Measured within the block that is passed, whatever the platform's structure layout.
  sptd.SenseInfoOffset = static_cast<std::uint32_t>(offsetof(platform::PassThroughDirectBlock, SenseArea));
  std::memcpy(sptd.Cdb, cdb, cdbLength);
}

}  // namespace pelorin

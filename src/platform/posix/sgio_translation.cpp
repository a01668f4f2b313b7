/*
 * Turns a pass-through block into an SG_IO request and writes the outcome back into the same
 * block. BuildSgIoHeader comes before the ioctl and leaves the header pointing into the block and
 * at its data buffer, so both must outlive the call. ApplySgIoResult comes after it; sense bytes
 * need no copying there, since the header already aims them at the block.
 */
#include "platform/posix/sgio_translation.h"

#include <cstring>
#include <limits>

namespace pelorin::platform {
namespace {

constexpr unsigned kDriverSense = 0x08;  // the driver only reports that sense data came back

}  // namespace

bool BuildSgIoHeader(PassThroughDirectBlock& block, sg_io_hdr_t& header) {
  const ScsiPassThroughDirect& sptd = block.sptd;
  if (sptd.CdbLength == 0 || sptd.CdbLength > sizeof sptd.Cdb) return false;
  // The offset is tested first so that the unsigned subtraction cannot wrap: in a 96-byte block,
  // offset 60 leaves room for 36 sense bytes.
  if (sptd.SenseInfoLength != 0 &&
      (sptd.SenseInfoOffset > sizeof block || sptd.SenseInfoLength > sizeof block - sptd.SenseInfoOffset)) {
    return false;
  }
  std::memset(&header, 0, sizeof header);
  header.interface_id = 'S';
  if (sptd.DataTransferLength == 0) {
    header.dxfer_direction = SG_DXFER_NONE;
  } else {
    header.dxfer_direction = sptd.DataIn == kScsiIoctlDataIn ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
  }
  header.cmd_len = sptd.CdbLength;
  header.cmdp = block.sptd.Cdb;
  header.dxfer_len = sptd.DataTransferLength;
  header.dxferp = sptd.DataBuffer;
  header.mx_sb_len = sptd.SenseInfoLength;
  header.sbp = sptd.SenseInfoLength == 0 ? nullptr : reinterpret_cast<unsigned char*>(&block) + sptd.SenseInfoOffset;
  // The header counts milliseconds in an unsigned int, so seconds stop at 4294967, whose product
  // 4294967000 still fits in 32 bits.
  constexpr unsigned kMaxSeconds = std::numeric_limits<unsigned>::max() / 1000u;
  header.timeout = (sptd.TimeOutValue > kMaxSeconds ? kMaxSeconds : sptd.TimeOutValue) * 1000u;
  return true;
}

bool ApplySgIoResult(const sg_io_hdr_t& header, PassThroughDirectBlock& block) {
  // The sense bit is masked out because a command that ended with sense data did reach the device.
  if (header.host_status != 0 || (header.driver_status & ~kDriverSense) != 0) return false;
  block.sptd.ScsiStatus = header.status;
  // The residual is what was not moved: 2048 requested with 512 left gives 1536.
  const int moved = static_cast<int>(header.dxfer_len) - header.resid;
  block.sptd.DataTransferLength = moved < 0 ? 0u : static_cast<std::uint32_t>(moved);
  return true;
}

}  // namespace pelorin::platform

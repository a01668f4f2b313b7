// The translation between a pass-through control block and the Linux SG_IO request, kept pure
// so that it can be checked without a drive.
#pragma once

#include <scsi/sg.h>

#include "platform/pass_through_block.h"

namespace pelorin::platform {

// Fills an SG_IO header that carries the block's command; false when the block is malformed
// (command too long, sense area outside the block), as the system would reject it.
bool BuildSgIoHeader(PassThroughDirectBlock& block, sg_io_hdr_t& header);

// Writes the outcome back into the block; false when the command never reached the device
// (an adapter or driver failure), which callers treat as a failed I/O control call.
bool ApplySgIoResult(const sg_io_hdr_t& header, PassThroughDirectBlock& block);

}  // namespace pelorin::platform

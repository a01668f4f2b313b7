// Fills the pass-through control block for one command, the same way for every caller, so
// that the transport and its tests agree on each field.
#pragma once

#include <cstdint>

#include "platform/pass_through_block.h"

namespace pelorin {

// The sense area asked for with every command, the whole area behind the structure.
inline constexpr std::uint8_t kPassThroughSenseLength = sizeof(platform::PassThroughDirectBlock::SenseArea);

// Zeroes the block and fills it; cdbLength must be at most 16.
void FillPassThroughBlock(platform::PassThroughDirectBlock& block, const std::uint8_t* cdb, std::uint8_t cdbLength,
                          void* data, std::uint32_t dataLength, bool dataOut, std::uint32_t timeoutSeconds);

}  // namespace pelorin

// The control block of one IOCTL_SCSI_PASS_THROUGH_DIRECT call: the system's
// SCSI_PASS_THROUGH_DIRECT structure followed by a filler and the sense area.
// Written once here so that the transport, the device bodies and the tests share one layout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelorin::platform {

inline constexpr std::uint32_t kIoctlScsiPassThroughDirect = 0x4D014;
inline constexpr std::uint8_t kScsiIoctlDataOut = 0;
inline constexpr std::uint8_t kScsiIoctlDataIn = 1;

struct ScsiPassThroughDirect {
  std::uint16_t Length;
  std::uint8_t ScsiStatus;
  std::uint8_t PathId;
  std::uint8_t TargetId;
  std::uint8_t Lun;
  std::uint8_t CdbLength;
  std::uint8_t SenseInfoLength;
  std::uint8_t DataIn;
  std::uint32_t DataTransferLength;
  std::uint32_t TimeOutValue;  // seconds
  void* DataBuffer;
  std::uint32_t SenseInfoOffset;
  std::uint8_t Cdb[16];
};

struct PassThroughDirectBlock {
  ScsiPassThroughDirect sptd;
  std::uint32_t Filler;
  std::uint8_t SenseArea[32];
};

// The layouts that the system's driver expects, one per pointer size: the structure's natural
// alignment gives both, and these checks hold the build to them. The fields before the buffer
// pointer sit alike in both; from the pointer on the 64-bit layout moves, since the pointer is
// 8-aligned and so is the whole block.
struct PassThroughLayout {
  std::size_t dataBuffer, senseInfoOffset, cdb, structure, filler, senseArea, block;
};
inline constexpr PassThroughLayout kPassThroughLayout32{20, 24, 28, 44, 44, 48, 80};
inline constexpr PassThroughLayout kPassThroughLayout64{24, 32, 36, 56, 56, 60, 96};
inline constexpr PassThroughLayout kPassThroughLayout =
    sizeof(void*) == 8 ? kPassThroughLayout64 : kPassThroughLayout32;
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "a pass-through layout for this pointer size");

static_assert(offsetof(ScsiPassThroughDirect, ScsiStatus) == 2);
static_assert(offsetof(ScsiPassThroughDirect, PathId) == 3);
static_assert(offsetof(ScsiPassThroughDirect, TargetId) == 4);
static_assert(offsetof(ScsiPassThroughDirect, Lun) == 5);
static_assert(offsetof(ScsiPassThroughDirect, CdbLength) == 6);
static_assert(offsetof(ScsiPassThroughDirect, SenseInfoLength) == 7);
static_assert(offsetof(ScsiPassThroughDirect, DataIn) == 8);
static_assert(offsetof(ScsiPassThroughDirect, DataTransferLength) == 12);
static_assert(offsetof(ScsiPassThroughDirect, TimeOutValue) == 16);
static_assert(offsetof(ScsiPassThroughDirect, DataBuffer) == kPassThroughLayout.dataBuffer);
static_assert(offsetof(ScsiPassThroughDirect, SenseInfoOffset) == kPassThroughLayout.senseInfoOffset);
static_assert(offsetof(ScsiPassThroughDirect, Cdb) == kPassThroughLayout.cdb);
static_assert(sizeof(ScsiPassThroughDirect) == kPassThroughLayout.structure);
static_assert(offsetof(PassThroughDirectBlock, Filler) == kPassThroughLayout.filler);
static_assert(offsetof(PassThroughDirectBlock, SenseArea) == kPassThroughLayout.senseArea);
static_assert(sizeof(PassThroughDirectBlock) == kPassThroughLayout.block);

}  // namespace pelorin::platform

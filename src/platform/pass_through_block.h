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

#if UINTPTR_MAX == 0xFFFFFFFFu
// The 32-bit layout that the system's driver expects.
static_assert(offsetof(ScsiPassThroughDirect, ScsiStatus) == 2);
static_assert(offsetof(ScsiPassThroughDirect, PathId) == 3);
static_assert(offsetof(ScsiPassThroughDirect, TargetId) == 4);
static_assert(offsetof(ScsiPassThroughDirect, Lun) == 5);
static_assert(offsetof(ScsiPassThroughDirect, CdbLength) == 6);
static_assert(offsetof(ScsiPassThroughDirect, SenseInfoLength) == 7);
static_assert(offsetof(ScsiPassThroughDirect, DataIn) == 8);
static_assert(offsetof(ScsiPassThroughDirect, DataTransferLength) == 12);
static_assert(offsetof(ScsiPassThroughDirect, TimeOutValue) == 16);
static_assert(offsetof(ScsiPassThroughDirect, DataBuffer) == 20);
static_assert(offsetof(ScsiPassThroughDirect, SenseInfoOffset) == 24);
static_assert(offsetof(ScsiPassThroughDirect, Cdb) == 28);
static_assert(sizeof(ScsiPassThroughDirect) == 44);
static_assert(offsetof(PassThroughDirectBlock, Filler) == 44);
static_assert(offsetof(PassThroughDirectBlock, SenseArea) == 48);
static_assert(sizeof(PassThroughDirectBlock) == 80);
#else
// The 64-bit system structure: the pointer is 8-aligned, so the offsets after it move.
static_assert(offsetof(ScsiPassThroughDirect, DataIn) == 8);
static_assert(offsetof(ScsiPassThroughDirect, DataTransferLength) == 12);
static_assert(offsetof(ScsiPassThroughDirect, TimeOutValue) == 16);
static_assert(offsetof(ScsiPassThroughDirect, DataBuffer) == 24);
static_assert(offsetof(ScsiPassThroughDirect, SenseInfoOffset) == 32);
static_assert(offsetof(ScsiPassThroughDirect, Cdb) == 36);
static_assert(sizeof(ScsiPassThroughDirect) == 56);
static_assert(offsetof(PassThroughDirectBlock, SenseArea) == 60);
#endif

}  // namespace pelorin::platform

// The ASPI for Win32 request blocks and codes that travel between the ASPI transport and the
// library. The emulated library includes this same header, so both sides agree on every byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelorin::aspi {

// Request codes (SRB_Cmd).
inline constexpr std::uint8_t kScExecScsiCmd = 2;
inline constexpr std::uint8_t kScAbortSrb = 3;
inline constexpr std::uint8_t kScGetDiskInfo = 6;

// Request and call results (SRB_Status, and the result of SendASPI32Command).
inline constexpr std::uint8_t kSsPending = 0x00;
inline constexpr std::uint8_t kSsComp = 0x01;
inline constexpr std::uint8_t kSsAborted = 0x02;
inline constexpr std::uint8_t kSsAbortFail = 0x03;
inline constexpr std::uint8_t kSsErr = 0x04;
inline constexpr std::uint8_t kSsInvalidCmd = 0x80;
inline constexpr std::uint8_t kSsInvalidHa = 0x81;
inline constexpr std::uint8_t kSsNoDevice = 0x82;
inline constexpr std::uint8_t kSsNoAdapters = 0xE8;

// SRB_Flags of an execute request.
inline constexpr std::uint8_t kSrbDirIn = 0x08;
inline constexpr std::uint8_t kSrbDirOut = 0x10;
inline constexpr std::uint8_t kSrbEventNotify = 0x40;

inline constexpr std::uint8_t kExecSenseLength = 14;
inline constexpr int kTargetsPerAdapter = 16;
inline constexpr int kLunsPerTarget = 16;

// The two entry points, with the calling convention the library exports them with.
#if defined(_WIN32) && !defined(_WIN64)
#define PELORIN_ASPI_CALL __cdecl
#else
#define PELORIN_ASPI_CALL
#endif
using GetSupportInfoEntry = std::uint32_t(PELORIN_ASPI_CALL*)();
using SendCommandEntry = std::uint32_t(PELORIN_ASPI_CALL*)(void* request);
inline constexpr const char* kGetSupportInfoName = "GetASPI32SupportInfo";
inline constexpr const char* kSendCommandName = "SendASPI32Command";

struct SrbExecScsiCmd {
  std::uint8_t SRB_Cmd;
  std::uint8_t SRB_Status;
  std::uint8_t SRB_HaId;
  std::uint8_t SRB_Flags;
  std::uint32_t SRB_Hdr_Rsvd;
  std::uint8_t SRB_Target;
  std::uint8_t SRB_Lun;
  std::uint16_t SRB_Rsvd1;
  std::uint32_t SRB_BufLen;
  void* SRB_BufPointer;
  std::uint8_t SRB_SenseLen;
  std::uint8_t SRB_CDBLen;
  std::uint8_t SRB_HaStat;
  std::uint8_t SRB_TargStat;
  std::uintptr_t SRB_PostProc;  // the completion event's handle
  void* SRB_Rsvd2;
  std::uint8_t SRB_Rsvd3[16];
  std::uint8_t CDBByte[16];
  std::uint8_t SenseArea[16];
};

struct SrbGetDiskInfo {
  std::uint8_t SRB_Cmd;
  std::uint8_t SRB_Status;
  std::uint8_t SRB_HaId;
  std::uint8_t SRB_Flags;
  std::uint32_t SRB_Hdr_Rsvd;
  std::uint8_t SRB_Target;
  std::uint8_t SRB_Lun;
  std::uint8_t SRB_DriveFlags;
  std::uint8_t SRB_Int13HDriveInfo;  // the system's drive number, 0 for A
  std::uint8_t SRB_Heads;
  std::uint8_t SRB_Sectors;
  std::uint8_t SRB_Rsvd1[10];
};

// Asks the library to end an execute request that is still pending.
struct SrbAbort {
  std::uint8_t SRB_Cmd;
  std::uint8_t SRB_Status;
  std::uint8_t SRB_HaId;
  std::uint8_t SRB_Flags;
  std::uint32_t SRB_Hdr_Rsvd;
  void* SRB_ToAbort;
};

// Every request starts with the same four bytes; the library dispatches on the first.
static_assert(offsetof(SrbExecScsiCmd, SRB_Cmd) == 0 && offsetof(SrbGetDiskInfo, SRB_Cmd) == 0 &&
              offsetof(SrbAbort, SRB_Cmd) == 0);

static_assert(offsetof(SrbExecScsiCmd, SRB_Status) == 1);
static_assert(offsetof(SrbExecScsiCmd, SRB_HaId) == 2);
static_assert(offsetof(SrbExecScsiCmd, SRB_Flags) == 3);
static_assert(offsetof(SrbExecScsiCmd, SRB_Hdr_Rsvd) == 4);
static_assert(offsetof(SrbExecScsiCmd, SRB_Target) == 8);
static_assert(offsetof(SrbExecScsiCmd, SRB_Lun) == 9);
static_assert(offsetof(SrbExecScsiCmd, SRB_Rsvd1) == 10);
static_assert(offsetof(SrbExecScsiCmd, SRB_BufLen) == 12);
static_assert(offsetof(SrbExecScsiCmd, SRB_BufPointer) == 16);

static_assert(offsetof(SrbGetDiskInfo, SRB_HaId) == 2);
static_assert(offsetof(SrbGetDiskInfo, SRB_Target) == 8);
static_assert(offsetof(SrbGetDiskInfo, SRB_Lun) == 9);
static_assert(offsetof(SrbGetDiskInfo, SRB_Int13HDriveInfo) == 11);
static_assert(sizeof(SrbGetDiskInfo) == 24);

static_assert(offsetof(SrbAbort, SRB_ToAbort) == 8);

#if UINTPTR_MAX == 0xFFFFFFFFu
// The 32-bit layout that the Windows library reads.
static_assert(offsetof(SrbExecScsiCmd, SRB_SenseLen) == 20);
static_assert(offsetof(SrbExecScsiCmd, SRB_CDBLen) == 21);
static_assert(offsetof(SrbExecScsiCmd, SRB_HaStat) == 22);
static_assert(offsetof(SrbExecScsiCmd, SRB_TargStat) == 23);
static_assert(offsetof(SrbExecScsiCmd, SRB_PostProc) == 24);
static_assert(offsetof(SrbExecScsiCmd, SRB_Rsvd2) == 28);
static_assert(offsetof(SrbExecScsiCmd, CDBByte) == 48);
static_assert(offsetof(SrbExecScsiCmd, SenseArea) == 64);
static_assert(sizeof(SrbExecScsiCmd) == 80);
static_assert(sizeof(SrbAbort) == 12);
#else
// With 8-byte pointers the fields after the buffer pointer move to their natural alignment.
static_assert(offsetof(SrbExecScsiCmd, SRB_SenseLen) == 24);
static_assert(offsetof(SrbExecScsiCmd, SRB_CDBLen) == 25);
static_assert(offsetof(SrbExecScsiCmd, SRB_PostProc) == 32);
static_assert(offsetof(SrbExecScsiCmd, CDBByte) == 64);
static_assert(offsetof(SrbExecScsiCmd, SenseArea) == 80);
static_assert(sizeof(SrbExecScsiCmd) == 96);
static_assert(sizeof(SrbAbort) == 16);
#endif

}  // namespace pelorin::aspi

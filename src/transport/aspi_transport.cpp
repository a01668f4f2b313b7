#include "transport/aspi_transport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "transport/aspi_library_location.h"
#include "transport/log_writer.h"

namespace pelorin {
namespace {

constexpr std::size_t kModeReplyBytes = 255;
constexpr std::size_t kModeHeader10 = 8;
constexpr std::size_t kModeHeader6 = 4;

bool UsesTenByteForms(const DeviceAddress& drive) { return drive.TenByteModeCommands == 1; }

void CopySense(std::uint8_t* sense, const std::uint8_t* from) {
  if (sense != nullptr) std::memcpy(sense, from, kSenseBytes);
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.pop_back();
  return text;
}

}  // namespace

std::uint32_t WaitMilliseconds(std::uint32_t timeoutSeconds) {
  const std::uint64_t milliseconds = std::uint64_t{timeoutSeconds} * 1000u;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(milliseconds, platform::kWaitForever - 1u));
}

AspiTransport::AspiTransport() = default;

// The library goes before the lock: members are destroyed in reverse order of declaration,
// and lock_ is declared first.
AspiTransport::~AspiTransport() = default;

bool AspiTransport::InitializeBus(LogWriter* log) {
  if (log == nullptr) return false;
  log_ = log;
  bool loaded = false;
  for (const std::string& path : AspiLibraryCandidates()) {
    if ((loaded = library_.Load(path))) break;
  }
  if (!loaded) return false;
  // The loader hands out untyped addresses; the exported entry points have these signatures.
  getSupportInfo_ = reinterpret_cast<aspi::GetSupportInfoEntry>(library_.Symbol(aspi::kGetSupportInfoName));
  sendCommand_ = reinterpret_cast<aspi::SendCommandEntry>(library_.Symbol(aspi::kSendCommandName));
  if (getSupportInfo_ == nullptr || sendCommand_ == nullptr) return false;
  // The status in the second byte is not examined: a library without adapters reports a
  // count of 0 and the transport simply finds no drives.
  hostAdapterCount_ = static_cast<std::uint16_t>(getSupportInfo_() & 0xFFu);
  initialised_ = 1;
  WriteLog("ASPI Successfully Loaded.");
  WriteLog(kLogSeparatorLine);
  return true;
}

bool AspiTransport::SetDriveParameters(char letter, DeviceAddress* drive) {
  if (drive == nullptr) return false;
  drive->DriveLetter = letter;
  drive->HostAdapter = 0;
  drive->Target = 0;
  drive->Lun = 0;
  drive->DeviceHandle = platform::kNoDevice;
  WriteLog(Format("Setting SCSI Paramters %c: %s %s", drive->DriveLetter, drive->Vendor.c_str(),
                  drive->Product.c_str()));
  for (int adapter = 0; adapter < hostAdapterCount_; ++adapter) {
    for (int target = 0; target < aspi::kTargetsPerAdapter; ++target) {
      for (int lun = 0; lun < aspi::kLunsPerTarget; ++lun) {
        const auto a = static_cast<std::uint8_t>(adapter);
        const auto t = static_cast<std::uint8_t>(target);
        const auto u = static_cast<std::uint8_t>(lun);
        if (!ProbeAddress(letter, a, t, u)) continue;
        WriteLog(Format("Found SCSI Paramters - HA:%d Target:%d LUN:%d", adapter, target, lun));
        WriteLog(kLogSeparatorLine);
        drive->HostAdapter = a;
        drive->Target = t;
        drive->Lun = u;
        return true;
      }
    }
  }
  WriteLog("SCSI Paramters Not Found.");
  WriteLog(kLogSeparatorLine);
  return false;
}

bool AspiTransport::ProbeAddress(char letter, std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) {
  if (initialised_ == 0) return false;
  aspi::SrbGetDiskInfo request{};
  request.SRB_Cmd = aspi::kScGetDiskInfo;
  request.SRB_HaId = adapter;
  request.SRB_Target = target;
  request.SRB_Lun = lun;
  sendCommand_(&request);
  // Compared as int: a drive number of 191 or more must not wrap round onto a letter.
  return request.SRB_Status == aspi::kSsComp && request.SRB_Int13HDriveInfo + 'A' == letter;
}

bool AspiTransport::ModeSense(DeviceAddress* drive, std::uint8_t pageCode, std::uint8_t* page,
                              std::uint8_t pageLength, std::uint8_t* pageLengthOut, std::uint8_t* sense) {
  const bool tenByte = drive != nullptr && UsesTenByteForms(*drive);
  const std::size_t header = tenByte ? kModeHeader10 : kModeHeader6;
  // A longer page would be copied from beyond the reply.
  if (pageLength > kModeReplyBytes - header || (page == nullptr && pageLength != 0)) return false;

  std::uint8_t cdb[kCommandBlockBytes];
  ClearCommandBlock(cdb);
  std::uint8_t localSense[16] = {};
  if (pageLength != 0) std::memset(page, 0, pageLength);
  std::uint8_t reply[kModeReplyBytes] = {};

  std::uint8_t cdbLength = 6;
  if (tenByte) {
    cdb[0] = 0x5A;      // MODE SENSE(10)
    cdb[1] = 0x08;      // DBD: no block descriptors
    cdb[2] = pageCode;  // page control stays whatever the caller put in the top bits
    cdb[7] = 0x00;      // allocation length, high byte
    cdb[8] = 0xFF;      // allocation length, low byte
    cdbLength = 10;
  } else {
    cdb[0] = 0x1A;  // MODE SENSE(6)
    cdb[1] = 0x08;  // DBD
    cdb[2] = pageCode;
    cdb[4] = 0xFF;  // allocation length
  }
  if (!ExecuteCommand(cdb, drive, cdbLength, reply, kModeReplyBytes, 0, localSense, kCommandTimeoutSeconds)) {
    CopySense(sense, localSense);
    return false;
  }
  // The mode data length counts the header bytes behind it; what remains is the page, in
  // 8-bit arithmetic as the drive reports it (a short reply can wrap below zero).
  const auto length = tenByte ? static_cast<std::uint8_t>(reply[1] - 6) : static_cast<std::uint8_t>(reply[0] - 3);
  if (pageLengthOut != nullptr) *pageLengthOut = length;
  if (pageLength != 0) std::memcpy(page, reply + header, pageLength);
  CopySense(sense, localSense);
  return true;
}

bool AspiTransport::ModeSelectPageFormat(DeviceAddress* drive, std::uint8_t /*pageCode*/, const std::uint8_t* data,
                                         std::uint8_t dataLength, std::uint8_t* sense) {
  return SendModeSelect(drive, 0x10, data, dataLength, sense);
}

bool AspiTransport::ModeSelect(DeviceAddress* drive, const std::uint8_t* data, std::uint8_t dataLength,
                               std::uint8_t* sense) {
  return SendModeSelect(drive, 0x00, data, dataLength, sense);
}

bool AspiTransport::SendModeSelect(DeviceAddress* drive, std::uint8_t pageFormatBit, const std::uint8_t* data,
                                   std::uint8_t dataLength, std::uint8_t* sense) {
  const bool tenByte = drive != nullptr && UsesTenByteForms(*drive);
  const std::size_t header = tenByte ? kModeHeader10 : kModeHeader6;
  // A longer list would not fit the parameter list, and its length not the 8-bit field.
  if (dataLength > kModeReplyBytes - header || (data == nullptr && dataLength != 0)) return false;

  std::uint8_t cdb[kCommandBlockBytes];
  ClearCommandBlock(cdb);
  std::uint8_t localSense[16] = {};
  // The mode parameter header in front of the data stays all zero.
  std::uint8_t parameters[kModeReplyBytes] = {};
  if (dataLength != 0) std::memcpy(parameters + header, data, dataLength);
  const auto listLength = static_cast<std::uint8_t>(dataLength + header);

  std::uint8_t cdbLength = 6;
  if (tenByte) {
    cdb[0] = 0x55;  // MODE SELECT(10)
    cdb[1] = pageFormatBit;
    cdb[7] = 0x00;  // parameter list length, high byte
    cdb[8] = listLength;
    cdbLength = 10;
  } else {
    cdb[0] = 0x15;  // MODE SELECT(6)
    cdb[1] = pageFormatBit;
    cdb[4] = listLength;
  }
  const bool good =
      ExecuteCommand(cdb, drive, cdbLength, parameters, listLength, 1, localSense, kCommandTimeoutSeconds);
  CopySense(sense, localSense);
  return good;
}

bool AspiTransport::ResetDevice(DeviceAddress* drive, std::uint32_t /*timeoutSeconds*/) {
  // Nothing in the system resets a device, so no bus reset is ever put on a shared bus.
  return initialised_ != 0 && drive != nullptr;
}

bool AspiTransport::OpenDevice(DeviceAddress* /*drive*/) { return true; }

void AspiTransport::CloseDevice(DeviceAddress* /*drive*/) {}

bool AspiTransport::ExecuteCommand(const std::uint8_t* cdb, DeviceAddress* drive, std::uint8_t cdbLength, void* data,
                                   std::uint32_t dataLength, std::uint32_t dataOut, std::uint8_t* sense,
                                   std::uint32_t timeoutSeconds) {
  platform::LockGuard hold(lock_);
  if (initialised_ == 0 || drive == nullptr) return false;
  if (cdb == nullptr || cdbLength > kCommandBlockBytes) return false;

  execRequest_ = {};
  std::memcpy(execRequest_.CDBByte, cdb, cdbLength);
  execRequest_.SRB_Cmd = aspi::kScExecScsiCmd;
  execRequest_.SRB_Flags = static_cast<std::uint8_t>((dataOut != 0 ? aspi::kSrbDirOut : aspi::kSrbDirIn) |
                                                     aspi::kSrbEventNotify);
  platform::ManualResetEvent done;
  execRequest_.SRB_HaId = drive->HostAdapter;
  execRequest_.SRB_Target = drive->Target;
  execRequest_.SRB_Lun = drive->Lun;
  execRequest_.SRB_BufLen = dataLength;
  execRequest_.SRB_BufPointer = data;
  execRequest_.SRB_SenseLen = aspi::kExecSenseLength;
  execRequest_.SRB_CDBLen = cdbLength;
  execRequest_.SRB_PostProc = done.NativeHandle();

  if (sendCommand_(&execRequest_) == aspi::kSsPending && !done.Wait(WaitMilliseconds(timeoutSeconds))) {
    WaitForAbandonedRequest(done);
  }
  CopySense(sense, execRequest_.SenseArea);
  return execRequest_.SRB_Status == aspi::kSsComp;
}

// A command still pending after its time-out holds the request, its event and the caller's
// data buffer. Returning now would let the library write into all three after they are gone,
// so the library is asked to abort it, and only its own completion signal says it has let go.
void AspiTransport::WaitForAbandonedRequest(platform::ManualResetEvent& done) {
  aspi::SrbAbort abort{};
  abort.SRB_Cmd = aspi::kScAbortSrb;
  abort.SRB_HaId = execRequest_.SRB_HaId;
  abort.SRB_ToAbort = &execRequest_;
  sendCommand_(&abort);
  done.Wait(platform::kWaitForever);
}

void AspiTransport::ClearCommandBlock(std::uint8_t* cdb) {
  if (cdb != nullptr) std::memset(cdb, 0, kCommandBlockBytes);
}

void AspiTransport::WriteLog(const std::string& line) const {
  if (log_ != nullptr) log_->WriteLine(line);
}

}  // namespace pelorin

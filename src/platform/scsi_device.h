// A device that executes SCSI command blocks in this process: the seam where virtual drives
// stand in for real ones. The device layer hands a letter's commands to it instead of the system.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelorin::platform {

inline constexpr std::uint8_t kScsiStatusGood = 0x00;
inline constexpr std::uint8_t kScsiStatusCheckCondition = 0x02;
inline constexpr std::size_t kMaxSenseBytes = 32;

// One command and its outcome. The caller fills the request half; the device fills the rest.
struct ScsiExchange {
  const std::uint8_t* cdb = nullptr;
  std::uint8_t cdbLength = 0;
  std::uint8_t* data = nullptr;  // may be null when dataLength is 0
  std::uint32_t dataLength = 0;
  bool dataOut = false;  // false: device to buffer, also for commands without data
  std::uint32_t timeoutSeconds = 0;

  std::uint8_t status = kScsiStatusGood;
  std::uint32_t transferred = 0;  // bytes the device actually moved
  std::uint8_t sense[kMaxSenseBytes] = {};
  std::uint8_t senseLength = 0;  // valid bytes in sense, set with CHECK CONDITION
};

class ScsiDevice {
 public:
  virtual ~ScsiDevice() = default;
  // Must be safe to call from any thread; callers serialise their own commands.
  virtual void Execute(ScsiExchange& exchange) = 0;
};

}  // namespace pelorin::platform

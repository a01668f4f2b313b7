// Which drive letters name optical drives, and what stands behind each one.
// On Linux the letters come from PELORIN_DRIVES ("D=/dev/sr0,V=virtual:disc.cue") or, without
// it, from the drives the system lists (/dev/sr0, /dev/sr1 ...) mapped to D, E ...; a drive named
// by its node later takes a letter of its own. On Windows the system answers for its own
// letters and the table adds virtual ones.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scsi_device.h"

namespace pelorin::platform {

// GetDriveTypeA's answers.
enum class DriveType : std::uint32_t {
  Unknown = 0,
  NoRootDirectory = 1,
  Removable = 2,
  Fixed = 3,
  Remote = 4,
  CdRom = 5,
  RamDisk = 6,
};

inline constexpr std::string_view kVirtualPrefix = "virtual:";

struct DriveMapping {
  char letter = 0;      // upper case
  std::string target;   // a device path, or kVirtualPrefix followed by what the virtual drive loads
  bool IsVirtual() const { return target.rfind(kVirtualPrefix, 0) == 0; }
  std::string VirtualSpec() const { return target.substr(kVirtualPrefix.size()); }
};

// Parses a PELORIN_DRIVES value. On failure returns false with an error naming the bad entry.
bool ParseDriveTable(std::string_view text, std::vector<DriveMapping>& mappings, std::string& error);

// Builds a virtual drive from the text after "virtual:"; null with an error when it cannot.
using VirtualDeviceFactory =
    std::function<std::shared_ptr<ScsiDevice>(const std::string& spec, std::string& error)>;

// The process's table. Read from the environment on first use unless a host replaced it.
class DriveTable {
 public:
  // Replaces the whole table (a host that chose its drives itself, or a test).
  static void Set(std::vector<DriveMapping> mappings);
  // Forgets everything, so that the next use reads the environment again.
  static void Reset();
  static std::vector<DriveMapping> Mappings();
  static std::optional<DriveMapping> Lookup(char letter);
  // The letter of a device given by its path (or a link to it): the one the table already maps
  // to the same node, or else the first free letter from D on, mapped to it from now on.
  // Nothing, with the reason, for a path that names no node or when every letter is taken.
  static std::optional<char> LetterForDevice(const std::string& path, std::string& error);
  // Why PELORIN_DRIVES or a virtual drive could not be used; empty when all is well.
  static std::string LastError();

  static void SetVirtualDeviceFactory(VirtualDeviceFactory factory);
  // Maps the letter to a device that the caller built, replacing what the letter had.
  static void AttachVirtualDevice(char letter, std::shared_ptr<ScsiDevice> device);
  // The virtual drive behind a letter, built on first use and kept for the life of the table,
  // so that its tray, lock and play state last across opens.
  static std::shared_ptr<ScsiDevice> VirtualDevice(char letter);
};

// The drive type of a root path "X:\", as GetDriveTypeA answers it.
DriveType GetDriveTypeOfRoot(const char* rootPath);

}  // namespace pelorin::platform

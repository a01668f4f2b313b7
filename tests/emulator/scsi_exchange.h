// Sends raw command blocks to a device the way a transport would, for the emulator's tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/scsi/sense.h"
#include "platform/scsi_device.h"

namespace pelorin::emulator::testing {

struct Answer {
  std::uint8_t status = 0;
  SenseTriple sense;
  std::vector<std::uint8_t> senseBytes;
  std::uint32_t transferred = 0;
  std::vector<std::uint8_t> data;  // the whole buffer offered, transferred or not

  bool Good() const { return status == platform::kScsiStatusGood; }
};

// Data in: a buffer of dataLength bytes filled with `fill` before the command.
Answer Send(platform::ScsiDevice& device, const std::vector<std::uint8_t>& cdb, std::uint32_t dataLength = 0,
            std::uint8_t fill = 0);
Answer SendOut(platform::ScsiDevice& device, const std::vector<std::uint8_t>& cdb, std::vector<std::uint8_t> data);

// subChannel: byte 10, the sub-channel selection.
std::vector<std::uint8_t> ReadCdBlock(std::int32_t lba, std::uint32_t frames, std::uint8_t fields,
                                      std::uint8_t sectorType = 0, std::uint8_t subChannel = 0);
std::vector<std::uint8_t> Read10Block(std::int32_t lba, std::uint16_t frames);
// MODE SELECT(6) with a header that announces an 8-byte block descriptor of this block length.
Answer SelectBlockLength(platform::ScsiDevice& device, std::uint32_t blockLength);

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& Path() const { return path_; }
  std::string Write(const std::string& name, const std::string& text) const;
  std::string WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

std::string ReadText(const std::filesystem::path& path);

}  // namespace pelorin::emulator::testing

// Every command block a virtual drive received, with what came of it. Entries are fixed-size,
// so recording a command allocates only when the log's storage grows.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "emulator/scsi/sense.h"

namespace pelorin::emulator {

struct LoggedCommand {
  std::array<std::uint8_t, 16> cdb{};
  std::uint8_t cdbLength = 0;
  std::uint32_t dataLength = 0;  // the buffer the caller offered
  bool dataOut = false;
  std::uint8_t status = 0;
  std::uint32_t transferred = 0;
  SenseTriple sense;  // zero unless status is CHECK CONDITION
  bool servedFromCache = false;  // a read the drive answered from its cache, without the disc
  // The first bytes of a data-out transfer (a MODE SELECT parameter list, for instance).
  std::array<std::uint8_t, 64> dataOutHead{};
  std::uint8_t dataOutHeadLength = 0;

  std::uint8_t Opcode() const { return cdb[0]; }
  std::vector<std::uint8_t> Block() const { return {cdb.begin(), cdb.begin() + cdbLength}; }
  std::vector<std::uint8_t> DataOut() const { return {dataOutHead.begin(), dataOutHead.begin() + dataOutHeadLength}; }
};

class CommandLog {
 public:
  CommandLog();
  void Record(const LoggedCommand& entry);
  std::vector<LoggedCommand> Entries() const;
  std::size_t Size() const;
  // Bytes moved by commands with this operation code (audio bytes read, for a benchmark).
  std::uint64_t BytesTransferred(std::uint8_t opcode) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LoggedCommand> entries_;
};

}  // namespace pelorin::emulator

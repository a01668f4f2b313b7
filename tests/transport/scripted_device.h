// A device that records every command it gets and answers each with the same scripted reply:
// the fixture for byte-exact command blocks, parameter lists and odd replies that a faithful
// drive would never give.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/scsi_device.h"

namespace pelorin::testing {

struct RecordedCommand {
  std::vector<std::uint8_t> cdb;
  bool dataOut = false;
  std::uint32_t dataLength = 0;
  std::vector<std::uint8_t> dataSent;  // the parameter list of a data-out command
};

struct ScriptedReply {
  std::vector<std::uint8_t> data;  // copied into the buffer of a data-in command, as far as it fits
  std::uint8_t status = platform::kScsiStatusGood;
  std::vector<std::uint8_t> sense;
};

class ScriptedDevice : public platform::ScsiDevice {
 public:
  explicit ScriptedDevice(ScriptedReply reply = {}) : reply_(std::move(reply)) {}

  // Replaces the reply for the commands that follow.
  void Answer(ScriptedReply reply);
  void Execute(platform::ScsiExchange& exchange) override;
  std::vector<RecordedCommand> Commands();

 private:
  std::mutex mutex_;
  ScriptedReply reply_;
  std::vector<RecordedCommand> commands_;
};

}  // namespace pelorin::testing

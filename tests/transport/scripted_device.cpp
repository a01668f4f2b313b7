/*
 * Records each command and then answers it from the stored reply. One mutex guards reply and
 * record, so Answer, Execute and Commands can be called from different threads. The reply isn't
 * used up: it serves until Answer replaces it.
 */
#include "scripted_device.h"

#include <algorithm>

namespace pelorin::testing {

void ScriptedDevice::Answer(ScriptedReply reply) {
  std::lock_guard<std::mutex> hold(mutex_);
  reply_ = std::move(reply);
}

void ScriptedDevice::Execute(platform::ScsiExchange& exchange) {
  std::lock_guard<std::mutex> hold(mutex_);
  RecordedCommand command;
  command.cdb.assign(exchange.cdb, exchange.cdb + exchange.cdbLength);
  command.dataOut = exchange.dataOut;
  command.dataLength = exchange.dataLength;
  if (exchange.dataOut && exchange.data != nullptr) {
    command.dataSent.assign(exchange.data, exchange.data + exchange.dataLength);
  }
  commands_.push_back(std::move(command));

  exchange.transferred = 0;
  if (!exchange.dataOut && exchange.data != nullptr) {
    // The smaller size wins: a 10-byte reply to a 96-byte request transfers 10 and leaves the rest
    // of the buffer alone.
    exchange.transferred = static_cast<std::uint32_t>(std::min<std::size_t>(reply_.data.size(), exchange.dataLength));
    std::copy_n(reply_.data.begin(), exchange.transferred, exchange.data);
  }
  exchange.status = reply_.status;
  exchange.senseLength = static_cast<std::uint8_t>(std::min(reply_.sense.size(), sizeof exchange.sense));
  std::copy_n(reply_.sense.begin(), exchange.senseLength, exchange.sense);
}

std::vector<RecordedCommand> ScriptedDevice::Commands() {
  std::lock_guard<std::mutex> hold(mutex_);
  return commands_;
}

}  // namespace pelorin::testing

#include "emulator/drive/virtual_drive.h"

#include <algorithm>
#include <cstring>

#include "emulator/handlers/handlers.h"
#include "emulator/mechanism/drive_state.h"
#include "emulator/mechanism/timing_model.h"

namespace pelorin::emulator {
namespace {

Outcome Dispatch(DriveState& state, Command& command) {
  if (command.cdb == nullptr || command.length == 0) return Outcome::Fail(sense::kInvalidCommand);
  // A fault plan can fail any command, the ones the drive lacks too.
  if (const auto failure = state.faults.CommandFailure(command.Opcode())) return Outcome::Fail(*failure);
  const CommandEntry* entry = FindCommand(command.Opcode());
  if (entry == nullptr || (entry->implemented != nullptr && !entry->implemented(state.profile))) {
    return Outcome::Fail(sense::kInvalidCommand);
  }
  if (command.length < entry->minLength) return Outcome::Fail(sense::kInvalidFieldInCdb);
  if (entry->needsMedium) {
    if (state.trayOpen) return Outcome::Fail(sense::kNoMediumTrayOpen);
    if (state.disc == nullptr) return Outcome::Fail(sense::kNoMediumTrayClosed);
    if (state.faults.NotReady()) return Outcome::Fail(sense::kBecomingReady);
  }
  command.inLength = state.faults.LimitTransfer(command.Opcode(), command.inLength);
  command.outLength = state.faults.LimitTransfer(command.Opcode(), command.outLength);
  return entry->handler(state, command);
}

LoggedCommand Record(const platform::ScsiExchange& exchange, const Outcome& outcome) {
  LoggedCommand entry;
  entry.cdbLength = static_cast<std::uint8_t>(std::min<std::size_t>(exchange.cdbLength, entry.cdb.size()));
  if (exchange.cdb != nullptr) std::memcpy(entry.cdb.data(), exchange.cdb, entry.cdbLength);
  entry.dataLength = exchange.dataLength;
  entry.dataOut = exchange.dataOut;
  entry.status = exchange.status;
  entry.transferred = exchange.transferred;
  if (!outcome.good) entry.sense = outcome.sense;
  entry.servedFromCache = outcome.servedFromCache;
  if (exchange.dataOut && exchange.data != nullptr) {
    entry.dataOutHeadLength =
        static_cast<std::uint8_t>(std::min<std::size_t>(exchange.dataLength, entry.dataOutHead.size()));
    std::memcpy(entry.dataOutHead.data(), exchange.data, entry.dataOutHeadLength);
  }
  return entry;
}

}  // namespace

VirtualDrive::VirtualDrive(std::shared_ptr<const DiscImage> disc, DriveProfile profile, FaultPlan faults,
                           std::shared_ptr<Clock> clock)
    : state_(std::make_unique<DriveState>(std::move(disc), std::move(profile), std::move(faults), std::move(clock))) {}

VirtualDrive::~VirtualDrive() = default;

void VirtualDrive::Execute(platform::ScsiExchange& exchange) {
  std::lock_guard<std::mutex> hold(mutex_);
  const std::uint32_t length = exchange.data == nullptr ? 0 : exchange.dataLength;
  Command command;
  command.cdb = exchange.cdb;
  command.length = exchange.cdbLength;
  if (exchange.dataOut) {
    command.out = exchange.data;
    command.outLength = length;
  } else {
    command.in = exchange.data;
    command.inLength = length;
  }
  state_->commandArrival = state_->clock->Now();
  ChargeCommand(*state_);
  const Outcome outcome = Dispatch(*state_, command);
  exchange.status = platform::kScsiStatusGood;
  exchange.senseLength = 0;
  exchange.transferred = outcome.transferred;
  if (!outcome.good) SetCheckCondition(exchange, outcome.sense);
  log_.Record(Record(exchange, outcome));
}

void VirtualDrive::ChangeDisc(std::shared_ptr<const DiscImage> disc) {
  std::lock_guard<std::mutex> hold(mutex_);
  state_->StopPlay();
  state_->StopReadAhead();
  state_->spinning = false;
  state_->disc = std::move(disc);
}

void VirtualDrive::SetTrayOpen(bool open) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (open) {
    state_->StopPlay();
    state_->StopReadAhead();
    state_->spinning = false;
  }
  state_->trayOpen = open;
}

bool VirtualDrive::TrayOpen() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return state_->trayOpen;
}

std::uint32_t VirtualDrive::BlockLength() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return state_->blockLength;
}

}  // namespace pelorin::emulator

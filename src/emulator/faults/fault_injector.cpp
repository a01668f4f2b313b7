#include "emulator/faults/fault_injector.h"

#include <algorithm>

namespace pelorin::emulator {
namespace {

bool Take(std::uint32_t& left) {
  if (left == 0) return false;
  if (left != kAlways) --left;
  return true;
}

template <typename Fault, typename Count>
std::vector<std::uint32_t> Counters(const std::vector<Fault>& faults, Count count) {
  std::vector<std::uint32_t> counters;
  for (const auto& fault : faults) counters.push_back(count(fault));
  return counters;
}

}  // namespace

FaultInjector::FaultInjector(FaultPlan plan)
    : plan_(std::move(plan)),
      notReadyLeft_(plan_.notReadyCommands),
      jitterLeft_(Counters(plan_.jitter, [](const JitterFault& f) { return f.reads; })),
      readErrorsLeft_(Counters(plan_.readErrors, [](const ReadErrorFault& f) { return f.failingAttempts; })),
      failuresLeft_(Counters(plan_.failingCommands, [](const CommandFault& f) { return f.times; })),
      shortTransfersLeft_(Counters(plan_.shortTransfers, [](const ShortTransferFault& f) { return f.times; })) {}

std::optional<SenseTriple> FaultInjector::CommandFailure(std::uint8_t opcode) {
  for (std::size_t i = 0; i < plan_.failingCommands.size(); ++i) {
    if (plan_.failingCommands[i].opcode == opcode && Take(failuresLeft_[i])) return plan_.failingCommands[i].sense;
  }
  return std::nullopt;
}

std::uint32_t FaultInjector::LimitTransfer(std::uint8_t opcode, std::uint32_t length) {
  for (std::size_t i = 0; i < plan_.shortTransfers.size(); ++i) {
    if (plan_.shortTransfers[i].opcode == opcode && Take(shortTransfersLeft_[i])) {
      return std::min(length, plan_.shortTransfers[i].maxBytes);
    }
  }
  return length;
}

bool FaultInjector::NotReady() { return Take(notReadyLeft_); }

std::int32_t FaultInjector::JitterShift(std::int32_t firstFrame) {
  for (std::size_t i = 0; i < plan_.jitter.size(); ++i) {
    const JitterFault& fault = plan_.jitter[i];
    if (firstFrame >= fault.firstFrame && firstFrame < fault.endFrame && Take(jitterLeft_[i])) return fault.shiftBytes;
  }
  return 0;
}

std::optional<std::size_t> FaultInjector::FirstFailure(std::int32_t firstFrame, std::uint32_t frames,
                                                      std::int32_t& at) const {
  const std::int64_t end = static_cast<std::int64_t>(firstFrame) + frames;
  std::optional<std::size_t> earliest;
  for (std::size_t i = 0; i < plan_.readErrors.size(); ++i) {
    const ReadErrorFault& fault = plan_.readErrors[i];
    const std::int32_t from = std::max(firstFrame, fault.firstFrame);
    if (from >= fault.endFrame || from >= end || readErrorsLeft_[i] == 0) continue;
    if (!earliest || from < at) {
      earliest = i;
      at = from;
    }
  }
  return earliest;
}

std::optional<std::int32_t> FaultInjector::FailingFrame(std::int32_t firstFrame, std::uint32_t frames,
                                                        SenseTriple& sense) {
  std::int32_t at = 0;
  const std::optional<std::size_t> fault = FirstFailure(firstFrame, frames, at);
  // The drive stops at the first bad frame, so only that fault counts an attempt.
  if (!fault) return std::nullopt;
  Take(readErrorsLeft_[*fault]);
  sense = plan_.readErrors[*fault].sense;
  return at;
}

std::optional<std::int32_t> FaultInjector::FirstBadFrame(std::int32_t firstFrame, std::uint32_t frames) const {
  std::int32_t at = 0;
  if (!FirstFailure(firstFrame, frames, at)) return std::nullopt;
  return at;
}

}  // namespace pelorin::emulator

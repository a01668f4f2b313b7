#include "fault_plans.h"

#include <limits>
#include <utility>

namespace pelorin::testing {

emulator::JitterFault ShiftAt(std::int32_t first, std::int32_t bytes, std::uint32_t reads) {
  emulator::JitterFault fault;
  fault.firstFrame = first;
  fault.endFrame = first + 1;
  fault.shiftBytes = bytes;
  fault.reads = reads;
  return fault;
}

emulator::JitterFault DriftFrom(std::int32_t first, std::int32_t bytes) {
  emulator::JitterFault fault = ShiftAt(first, bytes, emulator::kAlways);
  fault.endFrame = std::numeric_limits<std::int32_t>::max();
  return fault;
}

emulator::ReadErrorFault BadFrame(std::int32_t frame, std::uint32_t attempts) {
  emulator::ReadErrorFault fault;
  fault.firstFrame = frame;
  fault.endFrame = frame + 1;
  fault.failingAttempts = attempts;
  return fault;
}

emulator::FaultPlan Faults(std::vector<emulator::JitterFault> jitter, std::vector<emulator::ReadErrorFault> readErrors) {
  emulator::FaultPlan plan;
  plan.jitter = std::move(jitter);
  plan.readErrors = std::move(readErrors);
  return plan;
}

}  // namespace pelorin::testing

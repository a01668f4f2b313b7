// A fault plan in action: the plan plus the counters of what it has injected so far.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "emulator/faults/fault_plan.h"

namespace pelorin::emulator {

class FaultInjector {
 public:
  explicit FaultInjector(FaultPlan plan);

  const FaultPlan& Plan() const { return plan_; }

  // Each of these counts the command as one that met the fault.
  std::optional<SenseTriple> CommandFailure(std::uint8_t opcode);
  std::uint32_t LimitTransfer(std::uint8_t opcode, std::uint32_t length);
  bool NotReady();
  std::int32_t JitterShift(std::int32_t firstFrame);
  // The first frame of the read that fails this time, or nothing; the failing fault's sense.
  std::optional<std::int32_t> FailingFrame(std::int32_t firstFrame, std::uint32_t frames, SenseTriple& sense);
  // The frame a read would fail at now, counting nothing: where reading ahead has to stop.
  std::optional<std::int32_t> FirstBadFrame(std::int32_t firstFrame, std::uint32_t frames) const;
  // Numbers a read of the medium, so that unstable damage differs from one read to the next.
  std::uint32_t MediaRead() { return ++mediaReads_; }

 private:
  // The read-error fault that stops a read first, and the frame where it does.
  std::optional<std::size_t> FirstFailure(std::int32_t firstFrame, std::uint32_t frames, std::int32_t& at) const;

  FaultPlan plan_;
  std::uint32_t mediaReads_ = 0;
  std::uint32_t notReadyLeft_ = 0;
  std::vector<std::uint32_t> jitterLeft_;
  std::vector<std::uint32_t> readErrorsLeft_;
  std::vector<std::uint32_t> failuresLeft_;
  std::vector<std::uint32_t> shortTransfersLeft_;
};

}  // namespace pelorin::emulator

// Fault plans in one line each, for tables of cases.
#pragma once

#include <cstdint>
#include <vector>

#include "emulator/faults/fault_plan.h"

namespace pelorin::testing {

// Reads that start at `first` deliver data `bytes` late (negative: early), `reads` times.
emulator::JitterFault ShiftAt(std::int32_t first, std::int32_t bytes, std::uint32_t reads);
// Every read from `first` on is `bytes` late.
emulator::JitterFault DriftFrom(std::int32_t first, std::int32_t bytes);
// Reads that include the frame fail, the first `attempts` times (emulator::kAlways: always).
emulator::ReadErrorFault BadFrame(std::int32_t frame, std::uint32_t attempts);

emulator::FaultPlan Faults(std::vector<emulator::JitterFault> jitter, std::vector<emulator::ReadErrorFault> readErrors = {});

}  // namespace pelorin::testing

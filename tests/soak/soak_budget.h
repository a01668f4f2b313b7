// How long the soak runs and from which seed, as the environment asks.
//
//   PELORIN_SOAK_SEED     master seed, the first run's own seed (default: from the clock)
//   PELORIN_SOAK_SECONDS  time budget in seconds (default kDefaultSeconds)
//   PELORIN_SOAK_RUNS     at most this many runs (default: as many as the budget allows)
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelorin::soak {

inline constexpr double kDefaultSeconds = 60;

struct SoakBudget {
  std::uint64_t seed = 0;
  double seconds = kDefaultSeconds;
  std::optional<std::uint64_t> runs;
};

// Null, with the variable at fault in *error, when a value is not a number.
std::optional<SoakBudget> BudgetFromEnvironment(std::string* error);

// Each run's seed follows from the one before, so the seed printed with a failing run starts
// a soak whose first run is that run.
std::uint64_t NextSeed(std::uint64_t seed);

}  // namespace pelorin::soak

#include "soak_budget.h"

#include <chrono>
#include <cstdlib>

namespace pelorin::soak {
namespace {

// The value of the variable when it is set and whole; false when it is set but no number.
template <typename Number, typename Parse>
bool Read(const char* name, std::optional<Number>& value, Parse parse) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return true;
  char* end = nullptr;
  const Number parsed = parse(text, &end);
  if (*end != '\0' || !(parsed >= 0)) return false;
  value = parsed;
  return true;
}

}  // namespace

std::optional<SoakBudget> BudgetFromEnvironment(std::string* error) {
  const auto fail = [error](const char* name) {
    if (error != nullptr) *error = std::string(name) + " is not a non-negative number";
    return std::optional<SoakBudget>();
  };
  const auto whole = [](const char* text, char** end) { return std::strtoull(text, end, 10); };
  std::optional<unsigned long long> seed;
  std::optional<unsigned long long> runs;
  std::optional<double> seconds;
  if (!Read("PELORIN_SOAK_SEED", seed, whole)) return fail("PELORIN_SOAK_SEED");
  if (!Read("PELORIN_SOAK_RUNS", runs, whole)) return fail("PELORIN_SOAK_RUNS");
  if (!Read("PELORIN_SOAK_SECONDS", seconds, [](const char* text, char** end) { return std::strtod(text, end); })) {
    return fail("PELORIN_SOAK_SECONDS");
  }
  SoakBudget budget;
  budget.seed = seed ? *seed
                     : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  if (seconds) budget.seconds = *seconds;
  if (runs) budget.runs = *runs;
  return budget;
}

std::uint64_t NextSeed(std::uint64_t seed) {
  // splitmix64: every seed leads to a well-mixed successor.
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace pelorin::soak

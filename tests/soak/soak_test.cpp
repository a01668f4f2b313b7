// The seeded soak: random discs, drives, faults, settings, queues and host actions against the
// whole stack, each run judged on its events, its files and its audio.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "soak_budget.h"
#include "soak_plan.h"
#include "soak_run.h"

namespace pelorin::soak {
namespace {

std::string FailureReport(std::uint64_t seed, const RunPlan& plan, const std::vector<std::string>& problems) {
  std::ostringstream out;
  out << "run seed " << seed << " (rerun: PELORIN_SOAK_SEED=" << seed << " PELORIN_SOAK_RUNS=1)\n"
      << Describe(plan) << "\n";
  for (const auto& problem : problems) out << "  - " << problem << "\n";
  return out.str();
}

// The number of files whose audio matched the disc.
std::size_t ExpectGoodRun(std::uint64_t seed) {
  const RunPlan plan = MakeRunPlan(seed);
  const RunVerdict verdict = ExecuteRun(plan);
  if (!verdict.problems.empty()) ADD_FAILURE() << FailureReport(seed, plan, verdict.problems);
  return verdict.filesMatched;
}

TEST(Soak, SeededRunsKeepEveryPromise) {
  std::string error;
  const auto budget = BudgetFromEnvironment(&error);
  ASSERT_TRUE(budget) << error;
  std::printf("soak master seed %llu, budget %.0f s\n", static_cast<unsigned long long>(budget->seed),
              budget->seconds);
  // Said before the first run, so that a run that takes the process down leaves the seed behind.
  std::fflush(stdout);
  const auto begin = std::chrono::steady_clock::now();
  const auto spent = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(); };
  std::uint64_t runs = 0;
  std::size_t matched = 0;
  for (std::uint64_t seed = budget->seed; (!budget->runs || runs < *budget->runs) && spent() < budget->seconds;
       seed = NextSeed(seed), ++runs) {
    matched += ExpectGoodRun(seed);
  }
  std::printf("soak: %llu runs in %.1f s, %zu files matched the disc byte for byte\n",
              static_cast<unsigned long long>(runs), spent(), matched);
}

}  // namespace
}  // namespace pelorin::soak

#include "wav_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pelorin::testing {
namespace {

// The first line a command prints, parsed as a number; null when it fails or prints none.
std::optional<long long> NumberFromCommand(const std::string& command) {
#ifdef _WIN32
  (void)command;
  return std::nullopt;
#else
  std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  char line[128] = {};
  const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
  const int status = ::pclose(pipe);
  if (!got || status != 0) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(line, &end, 10);
  if (end == line) return std::nullopt;
  return value;
#endif
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

std::optional<long long> SoxiSamples(const std::string& path) { return NumberFromCommand("soxi -s " + Quoted(path)); }

std::optional<long long> PythonWaveFrames(const std::string& path) {
  return NumberFromCommand("python3 -c 'import sys, wave; print(wave.open(sys.argv[1]).getnframes())' " +
                           Quoted(path));
}

void ExpectToolsSeeFrames(const std::string& path, long long cdFrames) {
#ifdef _WIN32
  (void)path;
  (void)cdFrames;
#else
  const long long samples = cdFrames * 588;
  const auto soxi = SoxiSamples(path);
  const auto python = PythonWaveFrames(path);
  ASSERT_TRUE(soxi.has_value()) << "soxi refused " << path;
  ASSERT_TRUE(python.has_value()) << "python's wave refused " << path;
  EXPECT_EQ(*soxi, samples) << path;
  EXPECT_EQ(*python, samples) << path;
#endif
}

}  // namespace pelorin::testing

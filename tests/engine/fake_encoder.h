// A host encoder for tests: answers as it is told and remembers what it was given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pelorin/audio_encoder.h"

namespace pelorin::testing {

inline constexpr HResult kEFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kSFalse = 1;  // a success code other than S_OK

struct EncoderAnswer {
  HResult result = kSOk;
  std::optional<VariantBool> pVal = kVariantTrue;  // nullopt: leave pVal as the caller set it
};

class FakeEncoder final : public IAudioEncoderX {
 public:
  FakeEncoder() = default;
  FakeEncoder(const FakeEncoder&) = delete;
  FakeEncoder& operator=(const FakeEncoder&) = delete;
  ~FakeEncoder() = default;

  HResult Initialize(VariantBool* pVal) override;
  HResult CreateFile(const std::string& FileName, VariantBool* pVal) override;
  HResult ProcessData(std::uintptr_t lpAudioData, std::int32_t DataLength, VariantBool* pVal) override;
  HResult CloseFile() override;
  HResult ShutDown() override;

  EncoderAnswer initialize;
  EncoderAnswer createFile;
  EncoderAnswer processData;
  HResult closeFile = kSOk;
  HResult shutDown = kSOk;

  std::vector<std::string> calls;  // method names in order
  std::vector<std::string> fileNames;
  std::vector<std::uint8_t> audio;  // everything ProcessData was given
  std::uintptr_t lastAddress = 0;
  std::int32_t lastLength = 0;
  // Runs inside every ProcessData, for tests that act in the middle of a run.
  std::function<void()> onProcessData;
};

}  // namespace pelorin::testing

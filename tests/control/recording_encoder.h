// An encoder of the host's own, reached through the control's SetEncoder: records what the sink
// hands it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "automation/table_dispatch.h"
#include "pelorin/audio_encoder.h"

namespace pelorin::testing {

class RecordingEncoder : public automation::TableDispatch<RecordingEncoder>, public IAudioEncoderX {
 public:
  static const automation::DispatchTable<RecordingEncoder>& DispatchMap() {
    static const automation::DispatchTable<RecordingEncoder> table("Test.Encoder");
    return table;
  }
  HResult Initialize(VariantBool* pVal) override {
    *pVal = kVariantTrue;
    return kSOk;
  }
  HResult CreateFile(const std::string& fileName, VariantBool* pVal) override {
    files.push_back(fileName);
    bytes.push_back(0);
    *pVal = kVariantTrue;
    return kSOk;
  }
  HResult ProcessData(std::uintptr_t, std::int32_t length, VariantBool* pVal) override {
    bytes.back() += static_cast<std::uint32_t>(length);
    *pVal = kVariantTrue;
    return kSOk;
  }
  HResult CloseFile() override { return kSOk; }
  HResult ShutDown() override { return kSOk; }

  std::vector<std::string> files;
  std::vector<std::uint32_t> bytes;
};

}  // namespace pelorin::testing

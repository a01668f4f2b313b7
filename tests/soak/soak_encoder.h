// A host encoder that keeps every file's audio and gives up once where the plan says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "automation/table_dispatch.h"
#include "pelorin/audio_encoder.h"
#include "soak_plan.h"

namespace pelorin::soak {

struct EncodedFile {
  std::string name;
  std::vector<std::uint8_t> audio;  // what the encoder accepted
  bool created = false;             // its CreateFile said yes
  bool closed = false;
  bool refusedData = false;         // one of its ProcessData calls failed
  bool refusedClose = false;
};

class SoakEncoder : public automation::TableDispatch<SoakEncoder>, public IAudioEncoderX {
 public:
  explicit SoakEncoder(std::optional<EncoderFailure> failure) : failure_(failure) {}
  static const automation::DispatchTable<SoakEncoder>& DispatchMap();

  HResult Initialize(VariantBool* pVal) override;
  HResult CreateFile(const std::string& FileName, VariantBool* pVal) override;
  HResult ProcessData(std::uintptr_t lpAudioData, std::int32_t DataLength, VariantBool* pVal) override;
  HResult CloseFile() override;
  HResult ShutDown() override;

  const std::vector<EncodedFile>& Files() const { return files_; }
  // Calls that reached the encoder with no file created before them.
  std::size_t CallsWithoutFile() const { return callsWithoutFile_; }

 private:
  // True when this call is the one that fails; answers it.
  bool FailsHere(EncoderStep step, HResult& result, VariantBool* pVal);

  std::optional<EncoderFailure> failure_;
  std::size_t calls_[3] = {0, 0, 0};
  std::vector<EncodedFile> files_;
  std::size_t callsWithoutFile_ = 0;
};

}  // namespace pelorin::soak

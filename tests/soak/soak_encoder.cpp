#include "soak_encoder.h"

namespace pelorin::soak {
namespace {

constexpr HResult kEFail = static_cast<HResult>(0x80004005u);

}  // namespace

const automation::DispatchTable<SoakEncoder>& SoakEncoder::DispatchMap() {
  static const automation::DispatchTable<SoakEncoder> table("Soak.Encoder");
  return table;
}

bool SoakEncoder::FailsHere(EncoderStep step, HResult& result, VariantBool* pVal) {
  const std::size_t call = calls_[static_cast<std::size_t>(step)]++;
  if (!failure_ || failure_->step != step || failure_->atCall != call) return false;
  if (failure_->failingResult || pVal == nullptr) {
    result = kEFail;
  } else {
    *pVal = kVariantFalse;
    result = kSOk;
  }
  return true;
}

HResult SoakEncoder::Initialize(VariantBool* pVal) {
  *pVal = kVariantTrue;
  return kSOk;
}

HResult SoakEncoder::CreateFile(const std::string& FileName, VariantBool* pVal) {
  files_.push_back({FileName, {}, false, false});
  HResult result = kSOk;
  if (FailsHere(EncoderStep::CreateFile, result, pVal)) return result;
  files_.back().created = true;
  *pVal = kVariantTrue;
  return kSOk;
}

HResult SoakEncoder::ProcessData(std::uintptr_t lpAudioData, std::int32_t DataLength, VariantBool* pVal) {
  HResult result = kSOk;
  if (FailsHere(EncoderStep::ProcessData, result, pVal)) {
    if (!files_.empty()) files_.back().refusedData = true;
    return result;
  }
  if (files_.empty() || !files_.back().created || files_.back().closed) {
    ++callsWithoutFile_;
  } else if (DataLength > 0) {
    const auto* audio = reinterpret_cast<const std::uint8_t*>(lpAudioData);
    files_.back().audio.insert(files_.back().audio.end(), audio, audio + DataLength);
  }
  *pVal = kVariantTrue;
  return kSOk;
}

HResult SoakEncoder::CloseFile() {
  if (files_.empty() || !files_.back().created || files_.back().closed) ++callsWithoutFile_;
  if (!files_.empty()) files_.back().closed = true;
  HResult result = kSOk;
  if (FailsHere(EncoderStep::CloseFile, result, nullptr)) {
    if (!files_.empty()) files_.back().refusedClose = true;
    return result;
  }
  return kSOk;
}

HResult SoakEncoder::ShutDown() { return kSOk; }

}  // namespace pelorin::soak

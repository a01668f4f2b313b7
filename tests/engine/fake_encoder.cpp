#include "fake_encoder.h"

namespace pelorin::testing {
namespace {

HResult Answer(const EncoderAnswer& answer, VariantBool* pVal) {
  if (answer.pVal) *pVal = *answer.pVal;
  return answer.result;
}

}  // namespace

HResult FakeEncoder::Initialize(VariantBool* pVal) {
  calls.push_back("Initialize");
  return Answer(initialize, pVal);
}

HResult FakeEncoder::CreateFile(const std::string& FileName, VariantBool* pVal) {
  calls.push_back("CreateFile");
  fileNames.push_back(FileName);
  return Answer(createFile, pVal);
}

HResult FakeEncoder::ProcessData(std::uintptr_t lpAudioData, std::int32_t DataLength, VariantBool* pVal) {
  calls.push_back("ProcessData");
  lastAddress = lpAudioData;
  lastLength = DataLength;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(lpAudioData);
  audio.insert(audio.end(), bytes, bytes + DataLength);
  if (onProcessData) onProcessData();
  return Answer(processData, pVal);
}

HResult FakeEncoder::CloseFile() {
  calls.push_back("CloseFile");
  return closeFile;
}

HResult FakeEncoder::ShutDown() {
  calls.push_back("ShutDown");
  return shutDown;
}

}  // namespace pelorin::testing

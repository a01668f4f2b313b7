/*
 * Stands in for a host's encoder and reports success throughout. CreateFile notes the name and
 * whether the test's ExtractAudio call is running, ProcessData appends the bytes to one buffer,
 * and CloseFile counts.
 */
#include "test_encoder.h"

#include <cstring>

#include "com/bstr.h"
#include "com/com_guid.h"
#include "control/pelorin_ids.h"

namespace pelorin::testing {

HRESULT TestEncoder::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == com::ToGuid(kIidIAudioEncoderX)) {
    *object = static_cast<com::IAudioEncoderX*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT TestEncoder::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT TestEncoder::Initialize(VARIANT_BOOL* pVal) {
  *pVal = VARIANT_TRUE;
  return S_OK;
}

HRESULT TestEncoder::CreateFile(BSTR FileName, VARIANT_BOOL* pVal) {
  files.push_back(com::NarrowFromBstr(FileName));
  insideExtraction.push_back(extracting);
  *pVal = VARIANT_TRUE;
  return S_OK;
}

HRESULT TestEncoder::ProcessData(LONG_PTR lpAudioData, LONG DataLength, VARIANT_BOOL* pVal) {
  // The address is one in this process, as the interface promises, valid for this call.
  const auto* data = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(lpAudioData));
  // The bytes are copied, because the control's buffer may not be read after the call returns.
  audio.insert(audio.end(), data, data + DataLength);
  *pVal = VARIANT_TRUE;
  return S_OK;
}

HRESULT TestEncoder::CloseFile() {
  ++closes;
  return S_OK;
}

}  // namespace pelorin::testing

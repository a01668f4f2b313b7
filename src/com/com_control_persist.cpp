// Persistence: a container's stream and a container's property bag both go through the
// control's one property exchange, by way of a bag of ours.
#include <cstdint>
#include <string>

#include "automation/property_bag_text.h"
#include "com/bstr.h"
#include "com/com_control.h"
#include "com/com_guid.h"
#include "com/variant_bridge.h"
#include "control/pelorin_ids.h"

namespace pelorin::com {
namespace {

// A stream holds the bag's text after its length, so that a container can keep more of its own
// after it. Anything longer than this is not a store of ours.
constexpr std::uint32_t kMaxStoredText = 64 * 1024;

HRESULT ReadExactly(IStream& stream, void* data, ULONG size) {
  ULONG read = 0;
  const HRESULT hr = stream.Read(data, size, &read);
  if (FAILED(hr)) return hr;
  return read == size ? S_OK : STG_E_READFAULT;
}

HRESULT WriteExactly(IStream& stream, const void* data, ULONG size) {
  ULONG written = 0;
  const HRESULT hr = stream.Write(data, size, &written);
  if (FAILED(hr)) return hr;
  return written == size ? S_OK : STG_E_WRITEFAULT;
}

}  // namespace

HRESULT ComControl::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = ToGuid(kClsidPelorin);
  return S_OK;
}

HRESULT ComControl::IsDirty() { return control_->IsModified() ? S_OK : S_FALSE; }

HRESULT ComControl::InitNew() {
  control_->InitNew();
  return S_OK;
}

automation::PropertyBag ComControl::SavedProperties() {
  automation::PropertyBag bag;
  control_->Save(bag, false);
  return bag;
}

void ComControl::SavedSuccessfully(BOOL clearDirty) {
  if (!clearDirty) return;
  // Saving again with the flag to clear is the framework's one way to clear it; the exchange
  // changes nothing else.
  automation::PropertyBag unused;
  control_->Save(unused, true);
}

HRESULT ComControl::Load(IStream* stream) {
  if (stream == nullptr) return E_POINTER;
  std::uint32_t length = 0;
  HRESULT hr = ReadExactly(*stream, &length, sizeof length);
  if (FAILED(hr)) return hr;
  if (length > kMaxStoredText) return E_FAIL;
  std::string text(length, '\0');
  hr = ReadExactly(*stream, text.data(), length);
  if (FAILED(hr)) return hr;
  const automation::PropertyBagText stored = automation::LoadPropertyBagText(text);
  if (!stored.bag) return E_FAIL;
  control_->Load(*stored.bag);
  return S_OK;
}

HRESULT ComControl::Save(IStream* stream, BOOL clearDirty) {
  if (stream == nullptr) return E_POINTER;
  const std::string text = automation::SavePropertyBagText(SavedProperties());
  const auto length = static_cast<std::uint32_t>(text.size());
  HRESULT hr = WriteExactly(*stream, &length, sizeof length);
  if (SUCCEEDED(hr)) hr = WriteExactly(*stream, text.data(), length);
  if (SUCCEEDED(hr)) SavedSuccessfully(clearDirty);
  return hr;
}

HRESULT ComControl::GetSizeMax(ULARGE_INTEGER* size) {
  if (size == nullptr) return E_POINTER;
  size->QuadPart = sizeof(std::uint32_t) + automation::SavePropertyBagText(SavedProperties()).size();
  return S_OK;
}

HRESULT ComControl::Load(IPropertyBag* bag, IErrorLog* errorLog) {
  if (bag == nullptr) return E_POINTER;
  // The exchange's own entries name what to ask the container's bag for; what it lacks, or
  // gives in a form that does not convert, loads as its default.
  automation::PropertyBag loaded;
  const automation::PropertyBag wanted = SavedProperties();
  for (const auto& entry : wanted.Entries()) {
    const std::wstring name = WideFromNarrow(entry.name);
    VARIANT value;
    VariantInit(&value);
    automation::Variant converted;
    if (SUCCEEDED(bag->Read(name.c_str(), &value, errorLog)) &&
        SUCCEEDED(FromVariant(value, entry.value.Type(), LOCALE_USER_DEFAULT, converted))) {
      loaded.Write(entry.name, converted);
    }
    VariantClear(&value);
  }
  control_->Load(loaded);
  return S_OK;
}

HRESULT ComControl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
  if (bag == nullptr) return E_POINTER;
  const automation::PropertyBag saved = SavedProperties();
  for (const auto& entry : saved.Entries()) {
    const std::wstring name = WideFromNarrow(entry.name);
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = ToVariant(entry.value, value);
    if (SUCCEEDED(hr)) hr = bag->Write(name.c_str(), &value);
    VariantClear(&value);
    if (FAILED(hr)) return hr;
  }
  SavedSuccessfully(clearDirty);
  return S_OK;
}

}  // namespace pelorin::com

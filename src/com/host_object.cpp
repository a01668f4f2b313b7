#include "com/host_object.h"

#include <vector>

#include "com/audio_encoder_com.h"
#include "com/bstr.h"
#include "com/com_guid.h"
#include "com/com_ptr.h"
#include "com/variant_bridge.h"
#include "control/pelorin_ids.h"
#include "pelorin/audio_encoder.h"

namespace pelorin::com {
namespace {

using automation::DispId;
using automation::HResult;
using automation::Variant;

// The VARIANTs of one outgoing call, in COM's reversed order, cleared when the call is over.
class OutgoingArgs {
 public:
  explicit OutgoingArgs(std::span<const Variant> args) : values_(args.size()) {
    for (VARIANT& v : values_) VariantInit(&v);
    for (std::size_t i = 0; i < args.size(); ++i) {
      const HRESULT hr = ToVariant(args[i], values_[args.size() - 1 - i]);
      if (FAILED(hr) && SUCCEEDED(status_)) status_ = hr;
    }
  }
  ~OutgoingArgs() {
    for (VARIANT& v : values_) VariantClear(&v);
  }
  OutgoingArgs(const OutgoingArgs&) = delete;
  OutgoingArgs& operator=(const OutgoingArgs&) = delete;

  HRESULT Status() const { return status_; }
  VARIANT* Data() { return values_.data(); }
  UINT Count() const { return static_cast<UINT>(values_.size()); }

 private:
  std::vector<VARIANT> values_;
  HRESULT status_ = S_OK;
};

void Describe(EXCEPINFO& from, automation::ExcepInfo* to) {
  if (from.pfnDeferredFillIn != nullptr) from.pfnDeferredFillIn(&from);
  if (to != nullptr) {
    to->code = from.scode != 0 ? from.scode : static_cast<HResult>(0x80040000u | from.wCode);
    to->source = NarrowFromBstr(from.bstrSource);
    to->description = NarrowFromBstr(from.bstrDescription);
    to->helpFile = NarrowFromBstr(from.bstrHelpFile);
    to->helpContext = from.dwHelpContext;
  }
  SysFreeString(from.bstrSource);
  SysFreeString(from.bstrDescription);
  SysFreeString(from.bstrHelpFile);
}

// Holds exactly one reference to the host's object, through the interface it is reached by.
class HostObject : public automation::Dispatchable {
 public:
  // dispatch: the object's IDispatch, or null when it has none, then object is kept alone.
  HostObject(ComPtr<IUnknown> object, IDispatch* dispatch) : object_(std::move(object)), dispatch_(dispatch) {}

  IDispatch* Dispatch() const {
    if (dispatch_ != nullptr) dispatch_->AddRef();
    return dispatch_;
  }

  HResult GetIDsOfNames(std::string_view name, DispId& id) override {
    id = automation::kDispIdUnknown;
    if (dispatch_ == nullptr) return automation::kDispUnknownName;
    std::wstring wide = WideFromNarrow(name);
    LPOLESTR names[] = {wide.data()};
    DISPID found = DISPID_UNKNOWN;
    const HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &found);
    id = found;
    return hr;
  }

  HResult Invoke(DispId id, std::uint16_t kind, std::span<const Variant> args, Variant* result,
                 automation::ExcepInfo* excepInfo, std::uint32_t* argError) override {
    if (dispatch_ == nullptr) return automation::kDispMemberNotFound;
    OutgoingArgs outgoing(args);
    if (FAILED(outgoing.Status())) return outgoing.Status();
    DISPID putId = DISPID_PROPERTYPUT;
    const bool put = (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    DISPPARAMS params{outgoing.Data(), put ? &putId : nullptr, outgoing.Count(), put ? 1u : 0u};
    VARIANT answer;
    VariantInit(&answer);
    EXCEPINFO excep{};
    UINT badArg = 0;
    HRESULT hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, &answer, &excep, &badArg);
    if (hr == DISP_E_EXCEPTION) Describe(excep, excepInfo);
    if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) && argError != nullptr && badArg < args.size()) {
      *argError = static_cast<std::uint32_t>(args.size() - 1 - badArg);
    }
    if (SUCCEEDED(hr) && result != nullptr) hr = FromVariant(answer, automation::VarType::Empty, LOCALE_USER_DEFAULT, *result);
    VariantClear(&answer);
    return hr;
  }

 private:
  ComPtr<IUnknown> object_;
  IDispatch* dispatch_;  // the same object as object_, or null
};

// The control's encoder sink calls these on the host's thread, straight through the object's
// table, as a dual interface allows.
class HostEncoder : public HostObject, public pelorin::IAudioEncoderX {
 public:
  explicit HostEncoder(com::IAudioEncoderX* encoder)
      : HostObject(ComPtr<IUnknown>::Attach(encoder), encoder), encoder_(encoder) {}

  pelorin::HResult Initialize(VariantBool* pVal) override { return encoder_->Initialize(pVal); }
  pelorin::HResult CreateFile(const std::string& FileName, VariantBool* pVal) override {
    const Bstr name(FileName);
    if (name.Get() == nullptr && !FileName.empty()) return E_OUTOFMEMORY;
    return encoder_->CreateFile(name.Get(), pVal);
  }
  pelorin::HResult ProcessData(std::uintptr_t lpAudioData, std::int32_t DataLength, VariantBool* pVal) override {
    // The interface's integer is as wide as this process's addresses.
    return encoder_->ProcessData(static_cast<LONG_PTR>(lpAudioData), DataLength, pVal);
  }
  pelorin::HResult CloseFile() override { return encoder_->CloseFile(); }
  pelorin::HResult ShutDown() override { return encoder_->ShutDown(); }

 private:
  com::IAudioEncoderX* encoder_;  // held by the base
};

}  // namespace

automation::DispatchPtr WrapHostObject(IUnknown* object) {
  if (object == nullptr) return nullptr;
  void* found = nullptr;
  if (SUCCEEDED(object->QueryInterface(ToGuid(kIidIAudioEncoderX), &found)) && found != nullptr) {
    return std::make_shared<HostEncoder>(static_cast<com::IAudioEncoderX*>(found));
  }
  if (SUCCEEDED(object->QueryInterface(IID_IDispatch, &found)) && found != nullptr) {
    auto* dispatch = static_cast<IDispatch*>(found);
    return std::make_shared<HostObject>(ComPtr<IUnknown>::Attach(dispatch), dispatch);
  }
  return std::make_shared<HostObject>(ComPtr<IUnknown>(object), nullptr);
}

IDispatch* HostObjectDispatch(const automation::DispatchPtr& object) {
  const auto* host = dynamic_cast<const HostObject*>(object.get());
  return host == nullptr ? nullptr : host->Dispatch();
}

}  // namespace pelorin::com

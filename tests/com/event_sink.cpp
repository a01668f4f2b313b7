/*
 * Turns the control's events into text for the tests to compare. Invoke looks up the event's name
 * by its identifier, Arguments appends the parameters, and the line and its thread are stored
 * together, so lines[i] arrived on threads[i].
 */
#include "event_sink.h"

#include "com/bstr.h"

namespace pelorin::testing {
namespace {

// The arguments as text, in their declared order (COM passes them reversed).
std::string Arguments(const DISPPARAMS& params) {
  std::string text;
  // The test comes before the decrement: two arguments are visited as index 1, then 0, and none at
  // all ends the loop at once.
  for (UINT i = params.cArgs; i-- > 0;) {
    VARIANT value;
    VariantInit(&value);
    VariantChangeType(&value, &params.rgvarg[i], 0, VT_BSTR);
    text += " " + com::NarrowFromBstr(V_BSTR(&value));
    VariantClear(&value);
  }
  return text;
}

}  // namespace

HRESULT EventSink::QueryInterface(REFIID iid, void** object) {
  if (iid != IID_IUnknown && iid != IID_IDispatch) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT EventSink::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  static const char* const kNames[] = {"", "ExtractionStart", "ExtractionEnd", "ExtractionStatus", "ExtractingFileStart",
                                       "ExtractingFileEnd"};
  // Identifiers 1 to 5 index kNames directly; slot 0 is a filler.
  if (id < 1 || id > 5) return DISP_E_MEMBERNOTFOUND;
  lines.push_back(kNames[id] + Arguments(*params));
  threads.push_back(GetCurrentThreadId());
  if (id == 2) ++ends;
  return S_OK;
}

}  // namespace pelorin::testing

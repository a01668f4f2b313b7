#include "com/ole_client_site.h"

#include <olectl.h>

namespace pelorin::com {

bool OleClientSite::GetAmbientUserMode(bool& userMode) {
  ComPtr<IDispatch> ambient;
  if (!site_ || FAILED(site_->QueryInterface(IID_IDispatch, ambient.ReceiveVoid())) || !ambient) return false;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT value;
  VariantInit(&value);
  bool answered = SUCCEEDED(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, LOCALE_USER_DEFAULT,
                                            DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr)) &&
                  SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BOOL));
  if (answered) userMode = V_BOOL(&value) != VARIANT_FALSE;
  VariantClear(&value);
  return answered;
}

}  // namespace pelorin::com

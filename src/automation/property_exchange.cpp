/*
 * Moves one value between a control's field and a property bag, or sets its default, according to
 * the mode. The typed functions wrap the field in a variant, run the shared exchange and copy the
 * result back.
 */
#include "automation/property_exchange.h"

#include "automation/coercion.h"

namespace pelorin::automation {

void PropertyExchange::Exchange(std::string_view name, Variant& value, const Variant& defaultValue) {
  switch (mode_) {
    case ExchangeMode::Save:
      // Write stands first so that it still runs after an earlier entry failed; swapped, && would
      // skip every later entry.
      allSaved_ = target_->Write(name, value) && allSaved_;
      return;
    case ExchangeMode::Reset:
      value = defaultValue;
      return;
    case ExchangeMode::Load: {
      const auto stored = source_->Read(name);
      Variant converted;
      // The default's type is the conversion target, so the typed functions can read the result
      // with their own accessor.
      value = stored && Succeeded(ChangeType(*stored, defaultValue.Type(), converted)) ? converted : defaultValue;
      return;
    }
  }
}

void PropertyExchange::Bool(std::string_view name, bool& value, bool defaultValue) {
  Variant v(value);
  Exchange(name, v, Variant(defaultValue));
  value = v.AsBool();
}

void PropertyExchange::Short(std::string_view name, std::int16_t& value, std::int16_t defaultValue) {
  Variant v(value);
  Exchange(name, v, Variant(defaultValue));
  value = v.AsI2();
}

void PropertyExchange::Long(std::string_view name, std::int32_t& value, std::int32_t defaultValue) {
  Variant v(value);
  Exchange(name, v, Variant(defaultValue));
  value = v.AsI4();
}

void PropertyExchange::String(std::string_view name, std::string& value, std::string_view defaultValue) {
  Variant v(value);
  Exchange(name, v, Variant(std::string(defaultValue)));
  value = v.AsBstr();
}

}  // namespace pelorin::automation

/*
 * Turns the transport setting into a kind, and a kind into a transport object that the caller
 * owns.
 */
#include "transport/native_transport.h"

#include <cstdlib>
#include <string_view>

#include "transport/pass_through_transport.h"

namespace pelorin {

TransportKind NativeTransportKind(const char* setting) {
  // getenv gives null for an unset variable, and a string_view must not be built from null.
  const std::string_view value = setting == nullptr ? std::string_view() : setting;
  // The match is exact, so "ASPI" in capitals ends as None.
  if (value.empty() || value == "passthrough") return TransportKind::PassThrough;
  if (value == "aspi") return TransportKind::Aspi;
  return TransportKind::None;
}

TransportKind NativeTransportKind() { return NativeTransportKind(std::getenv(kTransportSetting)); }

std::unique_ptr<AspiTransport> CreateNativeTransport(TransportKind kind) {
  switch (kind) {
    case TransportKind::PassThrough:
      return std::make_unique<PassThroughTransport>(OsClass::Windows2000);
    case TransportKind::Aspi:
      return std::make_unique<AspiTransport>();
    case TransportKind::None:
      break;
  }
  return nullptr;
}

}  // namespace pelorin

// How a build without a Windows version to ask chooses its transport: by a setting.
#pragma once

#include <memory>

#include "transport/aspi_transport.h"
#include "transport/platform_probe.h"

namespace pelorin {

// "aspi" runs the ASPI transport against the library that PELORIN_ASPI_LIBRARY names;
// unset, empty or "passthrough" runs the pass-through transport.
inline constexpr const char* kTransportSetting = "PELORIN_TRANSPORT";

// Any other value gives TransportKind::None, so that a mistyped setting finds no drives
// instead of quietly running the other transport.
TransportKind NativeTransportKind(const char* setting);
// The kind that this process's setting asks for.
TransportKind NativeTransportKind();

// The pass-through transport gets the access of the 2000/XP class: read and write, shared.
// Null for TransportKind::None.
std::unique_ptr<AspiTransport> CreateNativeTransport(TransportKind kind);

}  // namespace pelorin

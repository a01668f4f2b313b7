// The exported entry points of the emulated ASPI library: the two that an ASPI manager offers,
// with C linkage and the manager's calling convention, and the two setup calls of our own.
#include <cstdint>
#include <vector>

#include "aspi_emulation/aspi_emulation_setup.h"
#include "aspi_emulation/default_setup.h"
#include "aspi_emulation/emulated_aspi.h"
#include "platform/dynamic_library.h"

#if defined(_WIN32)
#define PELORIN_ASPI_EXPORT extern "C" __declspec(dllexport)
#else
#define PELORIN_ASPI_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// One ASPI manager per process, as the system has, starting out with the drive table's virtual
// drives. It and its completion thread live until the process ends, with the library kept
// loaded under them: stopping the thread from the library's teardown would hang on Windows.
pelorin::aspi_emulation::EmulatedAspi& Manager() {
  static pelorin::aspi_emulation::EmulatedAspi* const manager = [] {
    static const char anchor = 0;
    pelorin::platform::KeepLibraryLoadedUntilExit(&anchor);
    return new pelorin::aspi_emulation::EmulatedAspi(pelorin::aspi_emulation::SetupFromDriveTable());
  }();
  return *manager;
}

}  // namespace

PELORIN_ASPI_EXPORT std::uint32_t PELORIN_ASPI_CALL GetASPI32SupportInfo() { return Manager().SupportInfo(); }

PELORIN_ASPI_EXPORT std::uint32_t PELORIN_ASPI_CALL SendASPI32Command(void* request) {
  return Manager().SendCommand(request);
}

PELORIN_ASPI_EXPORT void PelorinAspiSetup(const pelorin::aspi_emulation::Setup* setup) {
  if (setup != nullptr) Manager().Configure(*setup);
}

PELORIN_ASPI_EXPORT void PelorinAspiRequests(std::vector<pelorin::aspi_emulation::Request>* requests) {
  if (requests != nullptr) *requests = Manager().Requests();
}

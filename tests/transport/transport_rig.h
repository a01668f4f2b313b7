// Test rigs: the emulated ASPI library as the transport loads it, and a transport of either
// kind that reaches one device under the letter V, so that the shared operations run through
// both real transports against the same device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "aspi_emulation/aspi_emulation_setup.h"
#include "platform/dynamic_library.h"
#include "support/scoped_env.h"
#include "transport/aspi_transport.h"
#include "transport/device_address.h"
#include "transport/log_writer.h"

namespace pelorin::testing {

inline constexpr char kRigLetter = 'V';

// Loaded once per process from the path that PELORIN_ASPI_LIBRARY then names, so that the
// transport's own load finds this same instance and its layout.
class EmulatedAspiLibrary {
 public:
  static EmulatedAspiLibrary& Instance();
  static std::string Path();

  void Setup(const aspi_emulation::Setup& setup);
  // A single device at the given address carrying the rig's letter.
  void SetupOne(std::shared_ptr<platform::ScsiDevice> device, aspi_emulation::Completion completion,
                std::uint8_t adapterCount = 1, std::uint8_t adapter = 0);
  std::vector<aspi_emulation::Request> Requests();
  // The execute requests among them.
  std::vector<aspi_emulation::Request> ExecuteRequests();

 private:
  EmulatedAspiLibrary();
  ScopedEnv setting_;
  platform::DynamicLibrary library_;
  aspi_emulation::SetupEntry setup_ = nullptr;
  aspi_emulation::RequestsEntry requests_ = nullptr;
};

enum class RigKind { PassThrough, Aspi };
std::string RigKindName(RigKind kind);

class TransportRig {
 public:
  TransportRig(RigKind kind, std::shared_ptr<platform::ScsiDevice> device,
               aspi_emulation::Completion completion = aspi_emulation::Completion::Later);
  ~TransportRig();

  AspiTransport& Transport() { return *transport_; }
  DeviceAddress& Drive() { return drive_; }
  // InitializeBus and SetDriveParameters both succeeded.
  bool Ready() const { return ready_; }

 private:
  LogWriter log_;
  std::unique_ptr<AspiTransport> transport_;
  DeviceAddress drive_;
  bool ready_ = false;
};

// A log file of the test's own, read back whole.
class TemporaryLog {
 public:
  TemporaryLog();
  ~TemporaryLog();
  LogWriter& Writer() { return writer_; }
  // Closes the writer, so that everything written is on disk, and returns the text.
  std::string Text();

 private:
  std::string path_;
  LogWriter writer_;
};

}  // namespace pelorin::testing

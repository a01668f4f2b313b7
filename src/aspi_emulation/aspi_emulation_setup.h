// The emulated ASPI library's own entry points besides the two ASPI ones: a test (or a host
// developer) lays out adapters and devices, and reads back every request the library got.
// The library and its callers include this one header; the request blocks come from the
// transport's header, so the two sides cannot drift apart.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scsi_device.h"
#include "transport/aspi_request_blocks.h"

namespace pelorin::aspi_emulation {

// How the library ends an execute request.
enum class Completion : std::uint8_t {
  AtOnce,        // runs it inside SendASPI32Command and returns its status; posts no event
  Later,         // returns SS_PENDING; its own thread runs the command, then signals the event
  UntilAborted,  // returns SS_PENDING and never runs it; an abort ends it as SS_ABORTED
  DespiteAbort,  // returns SS_PENDING; refuses the abort, then runs the command to its end
};

struct Device {
  std::uint8_t adapter = 0;
  std::uint8_t target = 0;
  std::uint8_t lun = 0;
  std::uint8_t driveNumber = 0;  // 0 for A
  std::shared_ptr<platform::ScsiDevice> device;
};

struct Setup {
  std::uint8_t adapterCount = 1;
  std::vector<Device> devices;
  Completion completion = Completion::Later;
};

// One request as it arrived.
struct Request {
  std::uint8_t command = 0;
  std::uint8_t adapter = 0;
  std::uint8_t target = 0;
  std::uint8_t lun = 0;
  aspi::SrbExecScsiCmd exec{};             // the execute request's fields; zero for other requests
  const void* block = nullptr;         // where the caller kept the request block
  const void* abortSubject = nullptr;  // the block an abort request names
};

// Entry-point names, for callers that look them up in the loaded library.
inline constexpr const char* kSetupName = "PelorinAspiSetup";
inline constexpr const char* kRequestsName = "PelorinAspiRequests";

// Replaces the layout and forgets the requests recorded so far.
using SetupEntry = void (*)(const Setup* setup);
// Copies the requests recorded since the last setup.
using RequestsEntry = void (*)(std::vector<Request>* requests);

}  // namespace pelorin::aspi_emulation

// The state behind the emulated ASPI library: adapters with devices at target/LUN addresses,
// each device a ScsiDevice (a virtual drive), and a thread of its own that ends the requests
// it did not answer at once, as an ASPI manager does.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "aspi_emulation/aspi_emulation_setup.h"
#include "platform/sync.h"

namespace pelorin::aspi_emulation {

class EmulatedAspi {
 public:
  explicit EmulatedAspi(Setup setup);
  ~EmulatedAspi();
  EmulatedAspi(const EmulatedAspi&) = delete;
  EmulatedAspi& operator=(const EmulatedAspi&) = delete;

  void Configure(const Setup& setup);
  std::vector<Request> Requests();

  // GetASPI32SupportInfo: the status in the second byte, the adapter count in the first.
  std::uint32_t SupportInfo();
  // SendASPI32Command.
  std::uint32_t SendCommand(void* block);

 private:
  struct Work {
    aspi::SrbExecScsiCmd* request = nullptr;
    bool aborted = false;  // end it as SS_ABORTED instead of running it
  };

  std::uint8_t GetDiskInfo(aspi::SrbGetDiskInfo& request);
  std::uint8_t StartExecute(aspi::SrbExecScsiCmd& request);
  std::uint8_t Abort(aspi::SrbAbort& request);
  const Device* Find(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) const;
  void Run(aspi::SrbExecScsiCmd& request);
  void Queue(Work work);
  void Worker();

  platform::RecursiveLock lock_;
  Setup setup_;
  std::vector<Request> requests_;
  std::vector<aspi::SrbExecScsiCmd*> held_;  // pending until someone aborts them
  std::deque<Work> work_;
  platform::ManualResetEvent workReady_;
  bool stopping_ = false;
  platform::Thread worker_;
};

}  // namespace pelorin::aspi_emulation

// A C++ host of the control in a few lines:
//
//   auto host = pelorin::PelorinHost::Create();
//   host->Connect(std::make_shared<MyEvents>());
//   host->Control().OpenDrive(0);
//   host->Control().AddTrackToExtractionQueue(1, "track01.wav", 1);
//   if (host->Control().ExtractAudio()) host->PumpUntilExtractionEnds();
//
// The host creates the control by its ProgID, as any container does, gives it a client site
// in run mode (so the control makes its window), and pumps the thread's messages so that the
// events of a threaded extraction arrive. Everything happens on the thread that called Create.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "automation/client_site.h"
#include "control/about_dialog.h"
#include "control/pelorin_ctrl.h"
#include "control/pelorin_events.h"
#include "platform/sync.h"

namespace pelorin {

class PelorinHost {
 public:
  // Null, with the reason, when the control cannot be created.
  static std::unique_ptr<PelorinHost> Create(std::string* error = nullptr);
  ~PelorinHost();
  PelorinHost(const PelorinHost&) = delete;
  PelorinHost& operator=(const PelorinHost&) = delete;

  CPelorinCtrl& Control() { return *control_; }
  // The same object for late-bound calls by name.
  automation::Dispatchable& Dispatch() { return *control_; }

  // Events reach the sink on this thread while it pumps. Returns the connection's cookie.
  std::uint32_t Connect(std::shared_ptr<PelorinEvents> events);
  void Disconnect(std::uint32_t cookie);

  // Pumps until the next ExtractionEnd has been fired, or the time is up; true when it came.
  bool PumpUntilExtractionEnds(std::uint32_t timeoutMs = platform::kWaitForever);
  // Delivers whatever is waiting, without blocking.
  void PumpPending();

  // Who shows the About box when the control asks; nothing is shown without one.
  void SetAboutPresenter(std::function<void(const AboutContent&)> presenter);

 private:
  class Site;
  class EndCounter;
  PelorinHost() = default;

  std::shared_ptr<Site> site_;
  std::shared_ptr<EndCounter> ends_;
  std::shared_ptr<CPelorinCtrl> control_;
  std::uint32_t endsCookie_ = 0;
};

}  // namespace pelorin

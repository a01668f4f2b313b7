// SPDX-License-Identifier: MIT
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

#include "pelorin/control.h"
#include "pelorin/events.h"

namespace pelorin {

class PelorinHost {
 public:
  // What PumpUntilExtractionEnds waits without a time limit.
  static constexpr std::uint32_t kForever = 0xFFFFFFFFu;

  // Null, with the reason, when the control cannot be created.
  static std::unique_ptr<PelorinHost> Create(std::string* error = nullptr);
  ~PelorinHost();
  PelorinHost(const PelorinHost&) = delete;
  PelorinHost& operator=(const PelorinHost&) = delete;

  PelorinControl& Control();

  // Events reach the sink on this thread while it pumps. Returns the connection's cookie.
  std::uint32_t Connect(std::shared_ptr<PelorinEvents> events);
  void Disconnect(std::uint32_t cookie);

  // Pumps until the next ExtractionEnd has been fired, or the time is up; true when it came.
  bool PumpUntilExtractionEnds(std::uint32_t timeoutMs = kForever);
  // Delivers whatever is waiting, without blocking.
  void PumpPending();

  // Who shows the About box when the control asks; nothing is shown without one.
  void SetAboutPresenter(std::function<void(const AboutContent&)> presenter);

 private:
  struct State;
  explicit PelorinHost(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace pelorin

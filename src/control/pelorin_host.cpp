#include "control/pelorin_host.h"

#include <chrono>

#include "automation/client_site.h"
#include "automation/create_object.h"
#include "control/about_dialog.h"
#include "control/pelorin_events.h"
#include "control/pelorin_ids.h"
#include "control/pelorin_module.h"
#include "platform/message_window.h"
#include "platform/sync.h"

namespace pelorin {

static_assert(PelorinHost::kForever == platform::kWaitForever);

namespace {

class Site : public automation::ClientSite, public AboutPresenter {
 public:
  bool GetAmbientUserMode(bool& userMode) override {
    userMode = true;
    return true;
  }
  void ShowModal(const AboutContent& content) override {
    if (presenter) presenter(content);
  }
  std::function<void(const AboutContent&)> presenter;
};

class EndCounter : public PelorinEvents {
 public:
  void ExtractionEnd() override { ++ends; }
  std::uint64_t ends = 0;
};

}  // namespace

struct PelorinHost::State {
  std::shared_ptr<Site> site;
  std::shared_ptr<EndCounter> ends;
  std::shared_ptr<CPelorinCtrl> control;
};

PelorinHost::PelorinHost(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<PelorinHost> PelorinHost::Create(std::string* error) {
  const auto fail = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return std::unique_ptr<PelorinHost>();
  };
  auto& registry = ProcessClassRegistry();
  if (registry.FindProgId(kProgId) == nullptr && DllRegisterServer() != automation::kOk) {
    return fail("the control could not be registered");
  }
  automation::DispatchPtr object;
  const automation::HResult created = automation::CreateObjectByProgId(registry, kProgId, object);
  auto control = std::dynamic_pointer_cast<CPelorinCtrl>(object);
  if (created != automation::kOk || control == nullptr) return fail("the control could not be created");

  auto state = std::make_unique<State>();
  state->control = std::move(control);
  state->site = std::make_shared<Site>();
  state->control->SetClientSite(state->site);
  state->ends = std::make_shared<EndCounter>();
  std::unique_ptr<PelorinHost> host(new PelorinHost(std::move(state)));
  host->Connect(host->state_->ends);
  return host;
}

PelorinHost::~PelorinHost() {
  state_->control->CancelExtraction();
  state_->control->SetClientSite(nullptr);
}

PelorinControl& PelorinHost::Control() { return *state_->control; }

std::uint32_t PelorinHost::Connect(std::shared_ptr<PelorinEvents> events) {
  std::uint32_t cookie = 0;
  (void)state_->control->Events().Advise(std::make_shared<PelorinEventsDispatch>(std::move(events)), cookie);
  return cookie;
}

void PelorinHost::Disconnect(std::uint32_t cookie) { (void)state_->control->Events().Unadvise(cookie); }

bool PelorinHost::PumpUntilExtractionEnds(std::uint32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const std::uint64_t target = state_->ends->ends + 1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (state_->ends->ends < target) {
    std::uint32_t wait = platform::kWaitForever;
    if (timeoutMs != platform::kWaitForever) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      wait = static_cast<std::uint32_t>(left);
    }
    platform::PumpMessages(wait);
  }
  return true;
}

void PelorinHost::PumpPending() {
  while (platform::PumpMessages(0) > 0) {
  }
}

void PelorinHost::SetAboutPresenter(std::function<void(const AboutContent&)> presenter) {
  state_->site->presenter = std::move(presenter);
}

}  // namespace pelorin

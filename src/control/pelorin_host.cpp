#include "control/pelorin_host.h"

#include <chrono>

#include "automation/create_object.h"
#include "control/pelorin_ids.h"
#include "control/pelorin_module.h"
#include "platform/message_window.h"

namespace pelorin {

class PelorinHost::Site : public automation::ClientSite, public AboutPresenter {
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

class PelorinHost::EndCounter : public PelorinEvents {
 public:
  void ExtractionEnd() override { ++ends; }
  std::uint64_t ends = 0;
};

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

  std::unique_ptr<PelorinHost> host(new PelorinHost);
  host->control_ = std::move(control);
  host->site_ = std::make_shared<Site>();
  host->control_->SetClientSite(host->site_);
  host->ends_ = std::make_shared<EndCounter>();
  host->endsCookie_ = host->Connect(host->ends_);
  return host;
}

PelorinHost::~PelorinHost() {
  if (control_ == nullptr) return;
  control_->CancelExtraction();
  control_->SetClientSite(nullptr);
}

std::uint32_t PelorinHost::Connect(std::shared_ptr<PelorinEvents> events) {
  std::uint32_t cookie = 0;
  (void)control_->Events().Advise(std::make_shared<PelorinEventsDispatch>(std::move(events)), cookie);
  return cookie;
}

void PelorinHost::Disconnect(std::uint32_t cookie) { (void)control_->Events().Unadvise(cookie); }

bool PelorinHost::PumpUntilExtractionEnds(std::uint32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const std::uint64_t target = ends_->ends + 1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (ends_->ends < target) {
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
  site_->presenter = std::move(presenter);
}

}  // namespace pelorin

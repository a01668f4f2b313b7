// The control's extraction methods, its properties and their persistence, and the handlers
// that turn the engine's notifications into events on the host's thread.
#include <memory>

#include "control/pelorin_ctrl.h"
#include "control/pelorin_events.h"
#include "drive/cd_drive.h"
#include "engine/extraction_messages.h"

namespace pelorin {
namespace {

constexpr std::int16_t kMaxBlocks = 27;
constexpr std::int16_t kDefaultBlocks = 27;
constexpr std::int16_t kDefaultReadRetries = 3;

bool BlocksInRange(std::int32_t blocks) { return blocks >= 1 && blocks <= kMaxBlocks; }

}  // namespace

bool CPelorinCtrl::AddRangeToExtractionQueue(std::int32_t StartFrame, std::int32_t EndFrame,
                                              const std::string& FileName, std::int32_t QueueID) {
  worker_.AddEntry(StartFrame, EndFrame, FileName, QueueID);
  return true;
}

bool CPelorinCtrl::AddTrackToExtractionQueue(std::int16_t Track, const std::string& FileName, std::int32_t QueueID) {
  if (openDrive_ == nullptr) return false;
  // Each figure comes from its own read of the table, as the host's own queries would get it.
  const std::int32_t start = GetTrackStartFrame(Track);
  const std::int32_t length = GetTrackLengthFrames(Track);
  const auto end = static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(length));
  worker_.AddEntry(start, end, FileName, QueueID);
  return true;
}

void CPelorinCtrl::ClearExtractionQueue() { worker_.ClearEntries(); }

bool CPelorinCtrl::ExtractAudio() {
  if (openDrive_ == nullptr) return false;
  worker_.SetSynchronous(useExternalEncoder_);
  currentSink_ = useExternalEncoder_ ? static_cast<AudioSink*>(&encoderSink_) : static_cast<AudioSink*>(&wavSink_);
  if (!worker_.Setup(openDrive_, ControlWindow(), currentSink_)) return false;
  return worker_.Start();
}

void CPelorinCtrl::CancelExtraction() { worker_.Cancel(); }

bool CPelorinCtrl::SetEncoder(std::shared_ptr<IAudioEncoderX> Encoder) { return encoderSink_.SetEncoder(std::move(Encoder)); }

bool CPelorinCtrl::SetEncoderObject(automation::DispatchPtr Encoder) {
  // The native form of asking the object for the encoder interface.
  return SetEncoder(std::dynamic_pointer_cast<IAudioEncoderX>(Encoder));
}

bool CPelorinCtrl::GetUseExternalEncoder() { return useExternalEncoder_; }
void CPelorinCtrl::SetUseExternalEncoder(bool value) {
  useExternalEncoder_ = value;
  SetModifiedFlag();
}

eJitterMode CPelorinCtrl::GetJitterMode() { return static_cast<eJitterMode>(worker_.JitterMode()); }
void CPelorinCtrl::SetJitterMode(eJitterMode value) {
  worker_.SetJitterMode(value);
  SetModifiedFlag();
}

std::int16_t CPelorinCtrl::GetJitterOverLap() { return worker_.JitterOverLap(); }
void CPelorinCtrl::SetJitterOverLap(std::int16_t value) {
  worker_.SetJitterOverLap(value);
  SetModifiedFlag();
}

std::int16_t CPelorinCtrl::GetBlocks() { return static_cast<std::int16_t>(worker_.Blocks()); }
bool CPelorinCtrl::SetBlocks(std::int16_t value) { return PutBlocks(value).HasValue(); }

automation::Outcome<void> CPelorinCtrl::PutBlocks(std::int16_t value) {
  if (!BlocksInRange(value)) {
    return automation::AutomationError{automation::kCtlInvalidPropertyValue, "Blocks property must be 0 - 27.", 0, {}};
  }
  worker_.SetBlocks(value);
  SetModifiedFlag();
  return {};
}

std::int16_t CPelorinCtrl::GetReadRetries() { return worker_.ReadRetries(); }
void CPelorinCtrl::SetReadRetries(std::int16_t value) {
  worker_.SetReadRetries(value);
  SetModifiedFlag();
}

void CPelorinCtrl::DoPropExchange(automation::PropertyExchange& px) {
  auto jitterMode = static_cast<std::int16_t>(worker_.JitterMode());
  std::int16_t overlap = worker_.JitterOverLap();
  auto blocks = static_cast<std::int16_t>(worker_.Blocks());
  std::int16_t retries = worker_.ReadRetries();
  px.Bool("UseExternalEncoder", useExternalEncoder_, false);
  px.Short("JitterMode", jitterMode, 0);
  px.Short("JitterOverLap", overlap, 0);
  px.Short("Blocks", blocks, kDefaultBlocks);
  px.Short("ReadRetries", retries, kDefaultReadRetries);
  if (px.Mode() == automation::ExchangeMode::Save) return;
  worker_.SetJitterMode(jitterMode);
  worker_.SetJitterOverLap(overlap);
  // A stored block count the writer would refuse (0 would never advance the block loop)
  // becomes the default rather than reaching the engine.
  worker_.SetBlocks(BlocksInRange(blocks) ? blocks : kDefaultBlocks);
  worker_.SetReadRetries(retries);
}

std::intptr_t CPelorinCtrl::WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case WM_EXTRACTION_START:
      Events().Fire(kEventExtractionStart, {});
      break;
    case WM_EXTRACTION_END:
      Events().Fire(kEventExtractionEnd, {});
      break;
    case WM_EXTRACTION_STATUS:
      Events().Fire(kEventExtractionStatus, {automation::Variant(static_cast<std::int32_t>(wParam)),
                                              automation::Variant(static_cast<std::int32_t>(lParam))});
      break;
    case WM_EXTRACTING_FILE_START:
      if (const auto entry = TakeEntryCopy(lParam)) {
        const std::string fileName = entry->FileName;
        const std::int32_t start = entry->StartFrame;
        const std::int32_t end = entry->EndFrame;
        const std::int32_t queueId = entry->QueueID;
        Events().Fire(kEventExtractingFileStart, {automation::Variant(fileName), automation::Variant(start),
                                                   automation::Variant(end), automation::Variant(queueId)});
      }
      break;
    case WM_EXTRACTING_FILE_END:
      if (const auto entry = TakeEntryCopy(lParam)) Events().Fire(kEventExtractingFileEnd, {});
      break;
    default:
      break;
  }
  return 0;
}

void CPelorinCtrl::OnDiscardedMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  DiscardExtractionMessage(message, wParam, lParam);
}

}  // namespace pelorin

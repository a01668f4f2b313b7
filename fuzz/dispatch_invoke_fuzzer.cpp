// The control's dispatch interface as any host may call it: known and unknown identifiers, any
// combination of invoke flags, and argument lists of any length and type, some by reference.
//
// The control writes files (its log, the extraction's WAV files) and works the drives it finds,
// so the process works inside its scratch folder, no string it is given holds a '/', and the
// only drives are virtual ones on a small disc. Every input starts from an empty folder and a
// fresh control, and leaves no extraction running.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "automation/dispatchable.h"
#include "control/pelorin_host.h"
#include "emulator/mechanism/clock.h"
#include "emulator/drive/virtual_drive.h"
#include "isolated_drives.h"
#include "platform/drive_table.h"
#include "platform/message_window.h"
#include "scratch_folder.h"

namespace {

using pelorin::automation::DispId;
using pelorin::automation::Variant;

constexpr DispId kExtractAudio = 44;
constexpr std::size_t kMaxCalls = 24;
constexpr std::size_t kMaxArguments = 6;
constexpr std::size_t kMaxStringBytes = 24;

// An object argument that is not an encoder and answers nothing.
class Stranger final : public pelorin::automation::Dispatchable {
 public:
  pelorin::automation::HResult GetIDsOfNames(std::string_view, DispId& id) override {
    id = pelorin::automation::kDispIdUnknown;
    return pelorin::automation::kDispUnknownName;
  }
  pelorin::automation::HResult Invoke(DispId, std::uint16_t, std::span<const Variant>, Variant*,
                                      pelorin::automation::ExcepInfo*, std::uint32_t*) override {
    return pelorin::automation::kDispMemberNotFound;
  }
};

class EndCounter final : public pelorin::PelorinEvents {
 public:
  void ExtractionEnd() override { ++ends; }
  std::uint64_t ends = 0;
};

// A short disc, just past the frames the audio read test reads, on a clock that only the drive's
// own simulated waits move: extractions stay small and play positions repeat. Track 1 is the
// shortest, as extracting it is the commonest call; track 2 is copy-permitted, track 3 data.
// The second drive reads only with a vendor command.
std::shared_ptr<pelorin::emulator::VirtualDrive> SmallDrive(pelorin::emulator::DriveProfile profile) {
  pelorin::emulator::SyntheticLayout layout;
  layout.tracks = {{.frames = 150}, {.frames = 1350, .copyPermitted = true, .pregapFrames = 10}, {.frames = 60, .data = true}};
  return std::make_shared<pelorin::emulator::VirtualDrive>(pelorin::emulator::DiscImage::Synthetic(layout),
                                                           std::move(profile), pelorin::emulator::FaultPlan{},
                                                           std::make_shared<pelorin::emulator::ManualClock>());
}

pelorin::emulator::DriveProfile VendorReadProfile() {
  pelorin::emulator::DriveProfile profile;
  profile.readCommands = pelorin::emulator::ReadCommands({pelorin::emulator::ReadCommand::VendorD8});
  return profile;
}

std::string SafeString(FuzzedDataProvider& input) {
  std::string text = input.ConsumeRandomLengthString(kMaxStringBytes);
  std::replace(text.begin(), text.end(), '/', '_');
  return text;
}

DispId ChooseDispId(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return pelorin::automation::kDispIdAboutBox;
    case 1:
      return input.ConsumeIntegral<DispId>();
    default:
      return input.ConsumeIntegralInRange<DispId>(0, 50);
  }
}

Variant PlainValue(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 9)) {
    case 0:
      return Variant();
    case 1:
      return Variant::Null();
    case 2:
      return Variant(input.ConsumeIntegral<std::int16_t>());
    case 3:
      return Variant(input.ConsumeIntegral<std::int32_t>());
    case 4:
      return Variant(input.ConsumeBool());
    case 5:
      return Variant(SafeString(input));
    case 6:
      return Variant::Missing();
    case 7:
      return Variant::Error(input.ConsumeIntegral<pelorin::automation::HResult>());
    case 8:
      return Variant(pelorin::automation::DispatchPtr(std::make_shared<Stranger>()));
    default:
      return Variant(pelorin::automation::DispatchPtr());
  }
}

// targets holds what by-reference arguments point at; a deque keeps them where they are.
std::vector<Variant> Arguments(FuzzedDataProvider& input, std::deque<Variant>& targets) {
  std::vector<Variant> args(input.ConsumeIntegralInRange<std::size_t>(0, kMaxArguments));
  for (Variant& arg : args) {
    if (input.ConsumeIntegralInRange(0, 3) == 0) {
      targets.push_back(PlainValue(input));
      arg = Variant::Ref(targets.back());
    } else {
      arg = PlainValue(input);
    }
  }
  return args;
}

void Call(pelorin::PelorinHost& host, EndCounter& counter, FuzzedDataProvider& input) {
  DispId id = ChooseDispId(input);
  if (input.ConsumeIntegralInRange(0, 7) == 0) pelorin::DispatchOf(host).GetIDsOfNames(SafeString(input), id);
  const auto kind = input.ConsumeIntegral<std::uint16_t>();
  std::deque<Variant> targets;
  const std::vector<Variant> args = Arguments(input, targets);
  Variant result;
  pelorin::automation::ExcepInfo excepInfo;
  std::uint32_t argError = 0;
  const std::uint64_t endsBefore = counter.ends;
  // ExtractAudio always answers into a result: its answer says whether a run has to be waited for.
  const bool withResult = id == kExtractAudio || input.ConsumeBool();
  const bool withExcepInfo = input.ConsumeBool();
  const bool withArgError = input.ConsumeBool();
  pelorin::DispatchOf(host).Invoke(id, kind, args, withResult ? &result : nullptr,
                                   withExcepInfo ? &excepInfo : nullptr, withArgError ? &argError : nullptr);
  // A threaded extraction runs to its end before the next call, so that an input's calls meet
  // the drive in the same order every time.
  if (id == kExtractAudio && withResult && result.Type() == pelorin::automation::VarType::Bool && result.AsBool()) {
    while (counter.ends == endsBefore) pelorin::platform::PumpMessages(pelorin::platform::kWaitForever);
  }
  host.PumpPending();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pelorin::fuzzing::ClearDriveSettings();
  if (chdir(pelorin::fuzzing::ScratchFolder().c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  pelorin::fuzzing::EmptyScratchFolder();
  pelorin::fuzzing::ShowOnlyDrive('D', SmallDrive({}));
  pelorin::platform::DriveTable::AttachVirtualDevice('E', SmallDrive(VendorReadProfile()));
  {
    auto host = pelorin::PelorinHost::Create();
    if (host == nullptr) std::abort();
    auto counter = std::make_shared<EndCounter>();
    host->Connect(counter);
    for (std::size_t i = 0; i < kMaxCalls && input.remaining_bytes() > 0; ++i) Call(*host, *counter, input);
    host->Control().CancelExtraction();
    host->PumpPending();
  }
  pelorin::platform::DriveTable::Set({});
  pelorin::fuzzing::EmptyScratchFolder();
  return 0;
}

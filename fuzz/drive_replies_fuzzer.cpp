// Every reply the drive object decodes, from a device that answers as the input says: for each
// command a status, sense data, a transfer length and the data. The input also chooses the
// operations, on a drive of the manager's scan or on one initialised directly.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "drive/cd_controller.h"
#include "drive/cd_drive.h"
#include "drive/read_commands.h"
#include "drive_on_device.h"
#include "isolated_drives.h"
#include "platform/drive_table.h"
#include "scratch_folder.h"

namespace {

using pelorin::CDDrive;

class ReplyDevice final : public pelorin::platform::ScsiDevice {
 public:
  explicit ReplyDevice(FuzzedDataProvider& input) : input_(input) {}

  void Execute(pelorin::platform::ScsiExchange& exchange) override {
    const auto flags = input_.ConsumeIntegral<std::uint8_t>();
    if ((flags & 1) != 0) {
      exchange.status = pelorin::platform::kScsiStatusCheckCondition;
      const auto sense = input_.ConsumeBytes<std::uint8_t>(
          input_.ConsumeIntegralInRange<std::size_t>(0, pelorin::platform::kMaxSenseBytes));
      std::copy(sense.begin(), sense.end(), exchange.sense);
      exchange.senseLength = static_cast<std::uint8_t>(sense.size());
    }
    // Either the whole length, as drives mostly answer, or any shorter transfer.
    exchange.transferred = (flags & 2) != 0 ? exchange.dataLength
                                            : std::min(exchange.dataLength, input_.ConsumeIntegral<std::uint32_t>());
    if (exchange.dataOut || exchange.data == nullptr) return;
    const auto bytes = input_.ConsumeBytes<std::uint8_t>(exchange.transferred);
    std::copy(bytes.begin(), bytes.end(), exchange.data);
  }

 private:
  FuzzedDataProvider& input_;
};

void ReadFrames(CDDrive& drive, FuzzedDataProvider& input) {
  const auto first = input.ConsumeIntegral<std::int32_t>();
  const auto count = input.ConsumeIntegralInRange<std::uint32_t>(0, 27);
  std::vector<std::uint8_t> buffer(count * pelorin::kFrameBytes);
  drive.ReadFrames(first, count, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
}

void ReadTrackInfo(CDDrive& drive, FuzzedDataProvider& input) {
  pelorin::TrackInformation record;
  const auto addressType = input.ConsumeIntegralInRange<std::int32_t>(0, 3);
  drive.ReadTrackInfo(record, addressType, input.ConsumeIntegral<std::int16_t>());
}

void GetStatus(CDDrive& drive, FuzzedDataProvider&) {
  std::int16_t track = 0;
  std::int32_t position = 0;
  pelorin::eCDStatus status{};
  drive.GetStatus(track, position, status);
}

const std::vector<std::function<void(CDDrive&, FuzzedDataProvider&)>>& Operations() {
  using Input = FuzzedDataProvider;
  static const std::vector<std::function<void(CDDrive&, Input&)>> operations = {
      [](CDDrive& d, Input&) { d.GetTableOfContents(); },
      GetStatus,
      [](CDDrive& d, Input&) { d.GetDriveCapabilities(); },
      [](CDDrive& d, Input&) { d.GetDriveMechanismType(); },
      [](CDDrive& d, Input& in) { d.GetDriveCapability(in.ConsumeIntegral<std::int32_t>()); },
      [](CDDrive& d, Input&) { d.GetInquiryData(); },
      [](CDDrive& d, Input&) { d.ReadDiscInfo(); },
      [](CDDrive& d, Input&) { d.ReadATIPInfo(); },
      ReadTrackInfo,
      [](CDDrive& d, Input&) { d.PrepareAudioRead(); },
      ReadFrames,
      [](CDDrive& d, Input& in) { d.SetReadMethod(in.ConsumeIntegral<std::int32_t>()); },
      [](CDDrive& d, Input& in) { d.SetReadSpeed(in.ConsumeIntegral<std::int16_t>()); },
      [](CDDrive& d, Input& in) { d.SetWriteSpeed(in.ConsumeIntegral<std::int16_t>()); },
      [](CDDrive& d, Input& in) { d.SetSectorSize(in.ConsumeIntegral<std::uint16_t>()); },
      [](CDDrive& d, Input&) { d.IsReady(); },
      [](CDDrive& d, Input& in) { d.WaitUntilReady(in.ConsumeIntegralInRange<std::uint32_t>(0, 2)); },
      [](CDDrive& d, Input& in) { d.PlayTrack(in.ConsumeIntegral<std::int16_t>()); },
      [](CDDrive& d, Input& in) {
        const auto start = in.ConsumeIntegral<std::int32_t>();
        d.PlayRange(start, in.ConsumeIntegral<std::int32_t>());
      },
      [](CDDrive& d, Input&) { d.Pause(); },
      [](CDDrive& d, Input&) { d.Resume(); },
      [](CDDrive& d, Input&) { d.Stop(); },
      [](CDDrive& d, Input&) { d.Eject(); },
      [](CDDrive& d, Input&) { d.Load(); },
      [](CDDrive& d, Input&) { d.Lock(); },
      [](CDDrive& d, Input&) { d.Unlock(); },
      [](CDDrive& d, Input&) { d.ReZeroDrive(); },
      [](CDDrive& d, Input&) { d.MapSenseToError(d.GetSenseTriple()); },
  };
  return operations;
}

// Enough for every decoder to meet every other's leftovers, few enough to stay fast.
constexpr int kMaxOperations = 48;

void RunOperations(CDDrive& drive, FuzzedDataProvider& input) {
  const auto& operations = Operations();
  for (int i = 0; i < kMaxOperations && input.remaining_bytes() > 0; ++i) {
    operations[input.ConsumeIntegralInRange<std::size_t>(0, operations.size() - 1)](drive, input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pelorin::fuzzing::ClearDriveSettings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  auto device = std::make_shared<ReplyDevice>(input);
  if (input.ConsumeBool()) {
    pelorin::fuzzing::DriveOnDevice rig(device);
    RunOperations(rig.Drive(), input);
    return 0;
  }
  // The manager's scan: the letter search, then each drive's initialisation.
  pelorin::fuzzing::ShowOnlyDrive(pelorin::fuzzing::kFuzzDriveLetter, device);
  pelorin::LogWriter log;
  log.Open((pelorin::fuzzing::ScratchFolder() / "controller.log").string());
  {
    pelorin::CDController controller;
    controller.EnableLogging(1);
    controller.Initialize(&log);
    if (CDDrive* drive = controller.GetDrive(0)) RunOperations(*drive, input);
  }
  pelorin::platform::DriveTable::Set({});
  return 0;
}

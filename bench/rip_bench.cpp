// Rips every audio track of a CUE/BIN image on a virtual drive, through the real transport,
// drive object, worker and WAV sink, and prints what a benchmark needs as key=value lines:
// the run's wall time, the drive's own time, the audio bytes written, the bytes the
// drive was asked for, and the process's peak resident memory.
//
//   pelorin_rip_bench DISC OUTPUT_FOLDER [OVERLAP_FRAMES [JITTER_MODE]]
//
// DISC is a CUE sheet, read on the standard drive, or a description file, whose profile's
// timing model gives the drive seconds. The drive runs on a manual clock either way, so the
// model costs no wall time.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "drive/cd_drive.h"
#include "emulator/mechanism/clock.h"
#include "emulator/disc/cue_sheet.h"
#include "emulator/description/description_file.h"
#include "emulator/drive/virtual_drive.h"
#include "engine/extraction_messages.h"
#include "engine/extraction_types.h"
#include "engine/extraction_worker.h"
#include "engine/wav_file_sink.h"
#include "platform/drive_table.h"
#include "platform/message_window.h"
#include "platform/sync.h"
#include "transport/log_writer.h"
#include "transport/pass_through_transport.h"

namespace {

constexpr char kLetter = 'V';
constexpr std::uint8_t kReadCd = 0xBE;

struct RunReport {
  bool ended = false;
  long jitterStatuses = 0;
  long failureStatuses = 0;
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "pelorin_rip_bench: %s\n", why.c_str());
  return 1;
}

std::shared_ptr<pelorin::emulator::VirtualDrive> MakeDrive(const std::string& disc,
                                                           std::shared_ptr<pelorin::emulator::Clock> clock,
                                                           std::string& error) {
  using namespace pelorin::emulator;
  if (disc.ends_with(".json")) {
    auto description = LoadDescriptionFile(disc, error);
    if (!description) return nullptr;
    return std::make_shared<VirtualDrive>(description->disc, description->profile, description->faults, clock);
  }
  auto image = ParseCueSheet(disc, error);
  if (!image) return nullptr;
  return std::make_shared<VirtualDrive>(image, DriveProfile{}, FaultPlan{}, clock);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pelorin;
  if (argc < 3) return Fail("usage: pelorin_rip_bench DISC OUTPUT_FOLDER [OVERLAP_FRAMES [JITTER_MODE]]");
  const std::string disc = argv[1];
  const std::filesystem::path output = argv[2];
  const auto overlap = static_cast<std::int16_t>(argc > 3 ? std::atoi(argv[3]) : 0);
  const std::int32_t mode = argc > 4 ? std::atoi(argv[4]) : None;

  std::string error;
  auto clock = std::make_shared<emulator::ManualClock>();
  auto device = MakeDrive(disc, clock, error);
  if (!device) return Fail(error);
  platform::DriveTable::AttachVirtualDevice(kLetter, device);

  LogWriter log;
  PassThroughTransport transport(OsClass::Windows2000);
  CDDrive drive;
  if (!transport.InitializeBus(&log) || !drive.Initialize(&transport, kLetter, &log)) return Fail("no drive");
  if (!drive.PrepareAudioRead()) return Fail("the drive reads no audio");

  ExtractionWorker worker;
  worker.SetJitterOverLap(overlap);
  worker.SetJitterMode(mode);
  const TableOfContents& toc = drive.GetTableOfContents();
  std::uint64_t audioBytes = 0;
  for (std::int32_t track = 1; track <= toc.LastTrackNumber(); ++track) {
    if (!toc.IsTrackAudio(track)) continue;
    const std::int32_t start = toc.TrackStartFrame(track);
    const std::int32_t frames = toc.TrackLengthFrames(track);
    char name[32];
    std::snprintf(name, sizeof name, "track%02d.wav", track);
    worker.AddEntry(start, start + frames, (output / name).string(), track);
    audioBytes += static_cast<std::uint64_t>(frames) * kFrameBytes;
  }

  RunReport report;
  platform::MessageWindow window(
      [&report](std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) -> std::intptr_t {
        if (CarriesEntryCopy(message)) TakeEntryCopy(lParam);
        if (message == WM_EXTRACTION_END) report.ended = true;
        if (message == WM_EXTRACTION_STATUS) {
          const auto status = static_cast<std::int32_t>(wParam);
          report.jitterStatuses += status == JitterDetected;
          report.failureStatuses += status != ReadingData && status != JitterDetected && status != JitterCorrected;
        }
        return 0;
      },
      DiscardExtractionMessage);

  WavFileSink sink;
  device->Log().Clear();
  const auto started = std::chrono::steady_clock::now();
  if (!worker.Setup(&drive, &window, &sink) || !worker.Start()) return Fail("the run did not start");
  while (!report.ended) platform::PumpMessages(platform::kWaitForever);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // From the drive's first command: finding the read command spins the disc up.
  const double driveSeconds = std::chrono::duration<double>(clock->Now() - emulator::Clock::TimePoint{}).count();

  const std::uint64_t requested = device->Log().BytesTransferred(kReadCd);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("seconds=%.3f\n", seconds);
  std::printf("drive_seconds=%.3f\n", driveSeconds);
  std::printf("audio_bytes=%llu\n", static_cast<unsigned long long>(audioBytes));
  std::printf("requested_bytes=%llu\n", static_cast<unsigned long long>(requested));
  std::printf("requested_ratio=%.5f\n", static_cast<double>(requested) / static_cast<double>(audioBytes));
  std::printf("jitter_detected=%ld\n", report.jitterStatuses);
  std::printf("failure_statuses=%ld\n", report.failureStatuses);
  std::printf("peak_rss_kb=%ld\n", usage.ru_maxrss);
  platform::DriveTable::Reset();
  return report.failureStatuses == 0 ? 0 : 1;
}

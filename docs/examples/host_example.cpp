// A complete host of the control: lists the drives, reads the first drive's table of contents
// and rips its first audio track to a WAV file, printing the events as they arrive. It needs
// the installed headers and library only (docs/install.md).
//
//   g++ -std=c++20 host_example.cpp $(pkg-config --cflags --libs pelorin) -o host_example
//   PELORIN_DRIVES=V=virtual:sample ./host_example /tmp/out
#include <cstdio>
#include <memory>
#include <string>

#include <pelorin/host.h>
#include <pelorin/virtual_drives.h>

namespace {

class PrintingEvents : public pelorin::PelorinEvents {
 public:
  void ExtractionStart() override { std::printf("extraction started\n"); }
  void ExtractingFileStart(const std::string& file, std::int32_t start, std::int32_t end, std::int32_t) override {
    std::printf("writing %s (frames %d to %d)\n", file.c_str(), start, end);
  }
  void ExtractionStatus(std::int32_t status, std::int32_t frame) override {
    if (status != pelorin::ReadingData) std::printf("status %d at frame %d\n", status, frame);
  }
  void ExtractingFileEnd() override { std::printf("file done\n"); }
  void ExtractionEnd() override { std::printf("extraction ended\n"); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: host_example OUTPUT_FOLDER\n");
    return 2;
  }
  // Lets PELORIN_DRIVES name virtual drives; a host for real drives can leave it out.
  pelorin::emulator::InstallVirtualDrives();

  std::string error;
  auto host = pelorin::PelorinHost::Create(&error);
  if (host == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  host->Connect(std::make_shared<PrintingEvents>());
  pelorin::PelorinControl& control = host->Control();

  for (std::int16_t i = 0; i < control.GetNumberOfCDDrives(); ++i) {
    std::printf("drive %s: %s %s\n", control.GetDriveLetter(i).c_str(), control.GetDriveVendor(i).c_str(),
                control.GetDriveName(i).c_str());
  }
  if (!control.OpenDrive(0) || !control.ReadTOC()) {
    std::fprintf(stderr, "no disc in the first drive\n");
    return 1;
  }
  std::printf("%d tracks, disc id %s\n", control.GetNumberOfTracks(), control.GetMediaCDDBID().c_str());

  control.SetJitterMode(pelorin::Always);
  control.SetJitterOverLap(2);
  const std::string file = std::string(argv[1]) + "/track01.wav";
  control.AddTrackToExtractionQueue(1, file, 1);
  if (!control.ExtractAudio()) {
    std::fprintf(stderr, "the extraction did not start\n");
    return 1;
  }
  host->PumpUntilExtractionEnds();
  return 0;
}

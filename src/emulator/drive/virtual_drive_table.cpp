#include "emulator/drive/virtual_drive_table.h"

#include <algorithm>
#include <cctype>

#include "emulator/description/description_file.h"
#include "platform/drive_table.h"

namespace pelorin::emulator {
namespace {

bool EndsWith(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

std::shared_ptr<VirtualDrive> MakeVirtualDrive(const std::string& spec, std::string& error) {
  if (spec == "sample") return std::make_shared<VirtualDrive>(DiscImage::Sample());
  if (EndsWith(spec, ".cue")) {
    auto disc = DiscImage::FromCueSheet(spec, error);
    return disc == nullptr ? nullptr : std::make_shared<VirtualDrive>(std::move(disc));
  }
  if (EndsWith(spec, ".json")) {
    auto description = LoadDescriptionFile(spec, error);
    if (!description) return nullptr;
    return std::make_shared<VirtualDrive>(std::move(description->disc), std::move(description->profile),
                                          std::move(description->faults));
  }
  error = "virtual drive '" + spec + "': expected 'sample', a .cue sheet or a .json description file";
  return nullptr;
}

void InstallVirtualDrives() {
  platform::DriveTable::SetVirtualDeviceFactory(
      [](const std::string& spec, std::string& error) -> std::shared_ptr<platform::ScsiDevice> {
        return MakeVirtualDrive(spec, error);
      });
}

}  // namespace pelorin::emulator

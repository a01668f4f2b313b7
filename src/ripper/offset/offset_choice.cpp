/*
 * Settles the sample correction for a rip from an explicit value, the offset stored for the
 * drive's model, or zero. ChooseOffset looks the model up by the trimmed vendor and product that
 * OpenDriveModel returns; RememberOffset stores under the model it is handed. Both load the file
 * afresh, so nothing is cached between calls.
 */
#include "ripper/offset/offset_choice.h"

#include "control/pelorin_ctrl.h"
#include "drive/cd_drive.h"
#include "ripper/offset/read_window.h"

namespace pelorin::ripper {
namespace {

std::string WithoutPadding(std::string text) {
  // For text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // string is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

DriveModel OpenDriveModel(CPelorinCtrl& control) {
  CDDrive* drive = control.OpenedDrive();
  if (drive == nullptr) return {};
  return {WithoutPadding(drive->GetVendor()), WithoutPadding(drive->GetProduct())};
}

DriveOffsets RememberedOffsets(const Warn& warn) {
  const auto file = DriveOffsetsFile();
  if (!file) return {};
  auto offsets = LoadDriveOffsets(*file);
  if (!offsets.Ok()) {
    warn(offsets.Error() + "; the offsets in it are not used");
    return {};
  }
  return *offsets;
}

std::optional<std::string> RememberOffset(const DriveModel& model, std::int32_t offset, const Warn& warn) {
  const auto file = DriveOffsetsFile();
  if (!file) {
    warn("the offset is not remembered: neither XDG_CONFIG_HOME nor HOME names an absolute folder");
    return std::nullopt;
  }
  // A file that cannot be read is left as it is rather than replaced by one that forgets it.
  auto offsets = LoadDriveOffsets(*file);
  if (!offsets.Ok()) {
    warn("the offset is not remembered: " + offsets.Error());
    return std::nullopt;
  }
  // An unchanged offset leaves the file unwritten and still counts as saved. A model not yet
  // stored differs even from 0, so a 0 is written for it.
  if (offsets->Find(model) == offset) return file->string();
  DriveOffsets updated = *offsets;
  updated.Remember(model, offset);
  const auto saved = SaveDriveOffsets(*file, updated);
  if (!saved.Ok()) {
    warn("the offset is not remembered: " + saved.Error());
    return std::nullopt;
  }
  return saved->string();
}

ReadOffsetChoice ChooseOffset(CPelorinCtrl& control, const std::optional<std::int32_t>& given, const Warn& warn) {
  const DriveModel model = OpenDriveModel(control);
  // Presence decides, not value: a given 0 wins over a remembered offset, and the file is not
  // read.
  if (given) return {.samples = *given, .source = OffsetSource::Given};
  if (const auto remembered = RememberedOffsets(warn).Find(model)) {
    return {.samples = *remembered, .source = OffsetSource::Remembered};
  }
  return {.samples = 0, .source = OffsetSource::None};
}

}  // namespace pelorin::ripper

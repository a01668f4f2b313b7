#include "cli/offset_choice.h"

#include "cli/output.h"
#include "control/pelorin_ctrl.h"
#include "drive/cd_drive.h"
#include "ripper/offset/overread_probe.h"
#include "ripper/offset/read_window.h"

namespace pelorin::cli {
namespace {

std::string WithoutPadding(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void Warn(const std::string& message) { Fail(ExitStatus::Success, message); }

}  // namespace

ripper::DriveModel OpenDriveModel(CPelorinCtrl& control) {
  CDDrive* drive = control.OpenedDrive();
  if (drive == nullptr) return {};
  return {WithoutPadding(drive->GetVendor()), WithoutPadding(drive->GetProduct())};
}

ripper::DriveOffsets RememberedOffsets() {
  const auto file = ripper::DriveOffsetsFile();
  if (!file) return {};
  auto offsets = ripper::LoadDriveOffsets(*file);
  if (!offsets.Ok()) {
    Warn(offsets.Error() + "; the offsets in it are not used");
    return {};
  }
  return *offsets;
}

std::optional<std::string> RememberOffset(const ripper::DriveModel& model, std::int32_t offset) {
  const auto file = ripper::DriveOffsetsFile();
  if (!file) {
    Warn("the offset is not remembered: neither XDG_CONFIG_HOME nor HOME names an absolute folder");
    return std::nullopt;
  }
  // A file that cannot be read is left as it is rather than replaced by one that forgets it.
  auto offsets = ripper::LoadDriveOffsets(*file);
  if (!offsets.Ok()) {
    Warn("the offset is not remembered: " + offsets.Error());
    return std::nullopt;
  }
  if (offsets->Find(model) == offset) return file->string();
  ripper::DriveOffsets updated = *offsets;
  updated.Remember(model, offset);
  const auto saved = ripper::SaveDriveOffsets(*file, updated);
  if (!saved.Ok()) {
    Warn("the offset is not remembered: " + saved.Error());
    return std::nullopt;
  }
  return saved->string();
}

OffsetChoice ChooseOffset(CPelorinCtrl& control, const std::optional<std::int32_t>& given) {
  const ripper::DriveModel model = OpenDriveModel(control);
  if (given) return {*given, "--offset"};
  if (const auto remembered = RememberedOffsets().Find(model)) return {*remembered, "remembered for this drive model"};
  return {0, "none"};
}

ripper::RipRequest WithOffset(CPelorinCtrl& control, const ripper::DiscLayout& disc, ripper::RipRequest request,
                              std::int32_t offset) {
  request.offset = offset;
  request.overreads = false;
  const auto plan = ripper::PlanRip(disc, request);
  if (!plan.Ok() || control.OpenedDrive() == nullptr) return request;
  const ripper::FrameRange edges = ripper::AudioFramesOf(disc);
  for (const ripper::PlannedFile& file : plan->files) {
    if (ripper::OverreadMatters({file.start, file.end}, offset, edges)) {
      request.overreads = ripper::DriveOverreads(*control.OpenedDrive(), offset, edges);
      break;
    }
  }
  return request;
}

}  // namespace pelorin::cli

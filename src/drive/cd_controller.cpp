#include "drive/cd_controller.h"

#include "platform/drive_table.h"
#include "transport/log_writer.h"
#include "transport/native_transport.h"
#include "transport/pass_through_transport.h"

namespace pelorin {

namespace {

constexpr std::int16_t kLetterCount = 26;

std::string LetterLine(const char* text, char letter) { return std::string(text) + letter + ':'; }

}  // namespace

CDController::~CDController() {
  transport_.reset();
  drives_.clear();
}

bool CDController::Initialize(LogWriter* log) {
  if (log == nullptr) {
    return false;
  }
  // The drives already hold the transport made by the first call; never replace it under them.
  if (transport_ != nullptr) {
    return initialised_ != 0;
  }
  log_ = log;
  if (!InitializeBus()) {
    WriteLog("CDController Initialize Bus Failed.");
    return false;
  }
  if (!InitializeDrives()) {
    WriteLog("CDController Initialize Drives Failed.");
    return false;
  }
  initialised_ = 1;
  return true;
}

bool CDController::InitializeBus() {
#if defined(_WIN32)
  // The systems the control was first made for are known to its users' logs without a word;
  // the later ones are named, so that a log shows which class a newer system was given.
  if (probe_.GetOsClass() == OsClass::WindowsVista) {
    WriteLog("CDController Platform - Windows Vista or later, Pass-Through.");
  }
  switch (SelectTransport(probe_.GetOsClass())) {
    case TransportKind::PassThrough:
      transport_ = std::make_unique<PassThroughTransport>();
      break;
    case TransportKind::Aspi:
      transport_ = std::make_unique<AspiTransport>();
      break;
    case TransportKind::None:
      return false;
  }
#else
  // No Windows version to classify here; the process's setting chooses instead.
  transport_ = CreateNativeTransport(NativeTransportKind());
  if (transport_ == nullptr) {
    return false;
  }
#endif
  return transport_->InitializeBus(log_);
}

bool CDController::InitializeDrives() {
  for (std::int16_t index = 0; index < kLetterCount; ++index) {
    if (!IsCDDrive(index)) {
      continue;
    }
    const char letter = static_cast<char>('A' + index);
    auto drive = std::make_unique<CDDrive>();
    WriteLog(LetterLine("CDController Drive Found - ", letter));
    drive->EnableLogging(logging_);
    if (drive->Initialize(transport_.get(), letter, log_)) {
      WriteLog(LetterLine("CDController Drive Initialized - ", letter));
      WriteLog(kLogSeparatorLine);
      drives_.push_back(std::move(drive));
    } else {
      WriteLog(LetterLine("CDController Drive Init Failed - ", letter));
      WriteLog(kLogSeparatorLine);
    }
  }
  return true;
}

void CDController::WriteLog(const std::string& line) const {
  if (logging_ != 0 && log_ != nullptr) {
    log_->WriteLine(line);
  }
}

void CDController::EnableLogging(std::uint32_t flag) { logging_ = flag; }

std::int16_t CDController::GetDriveCount() const { return static_cast<std::int16_t>(drives_.size()); }

CDDrive* CDController::GetDrive(std::int16_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= drives_.size()) {
    return nullptr;
  }
  return drives_[static_cast<std::size_t>(index)].get();
}

bool CDController::IsCDDrive(std::int16_t index) const {
  if (index < 0 || index >= kLetterCount) {
    return false;
  }
  const char root[] = {static_cast<char>('A' + index), ':', '\\', '\0'};
  return platform::GetDriveTypeOfRoot(root) == platform::DriveType::CdRom;
}

}  // namespace pelorin

/*
 * Sets up a transport with a device behind it, so that a test can run the same steps over either
 * route. The pass-through route attaches the device to the drive table; the ASPI route hands it to
 * an emulated library, loaded once and shared by the whole process. The rig then initialises the
 * transport and fills in the drive address, and takes everything down again on destruction. A
 * temporary log for tests that read back what was written is here as well.
 */
#include "transport_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "emulated_aspi_path.h"
#include "platform/drive_table.h"
#include "transport/aspi_library_location.h"
#include "transport/pass_through_transport.h"

namespace pelorin::testing {

EmulatedAspiLibrary& EmulatedAspiLibrary::Instance() {
  static EmulatedAspiLibrary library;
  return library;
}

std::string EmulatedAspiLibrary::Path() { return EmulatedAspiLibraryPath(); }

// The library setting points at the emulation from the first use of Instance() onwards. If loading
// fails, both entry pointers stay null: the expectations report it, and later calls do nothing or
// return an empty list.
EmulatedAspiLibrary::EmulatedAspiLibrary() : setting_(kAspiLibrarySetting, Path()) {
  if (library_.Load(Path())) {
    setup_ = reinterpret_cast<aspi_emulation::SetupEntry>(library_.Symbol(aspi_emulation::kSetupName));
    requests_ = reinterpret_cast<aspi_emulation::RequestsEntry>(library_.Symbol(aspi_emulation::kRequestsName));
  }
  EXPECT_NE(setup_, nullptr) << "emulated ASPI library not usable: " << Path();
  EXPECT_NE(requests_, nullptr);
}

void EmulatedAspiLibrary::Setup(const aspi_emulation::Setup& setup) {
  if (setup_ != nullptr) setup_(&setup);
}

void EmulatedAspiLibrary::SetupOne(std::shared_ptr<platform::ScsiDevice> device,
                                   aspi_emulation::Completion completion, std::uint8_t adapterCount,
                                   std::uint8_t adapter) {
  aspi_emulation::Setup setup;
  setup.adapterCount = adapterCount;
  setup.completion = completion;
  // The drive letter travels as a zero-based index, so 'C' would be 2.
  setup.devices.push_back({adapter, 0, 0, static_cast<std::uint8_t>(kRigLetter - 'A'), std::move(device)});
  Setup(setup);
}

std::vector<aspi_emulation::Request> EmulatedAspiLibrary::Requests() {
  std::vector<aspi_emulation::Request> requests;
  if (requests_ != nullptr) requests_(&requests);
  return requests;
}

std::vector<aspi_emulation::Request> EmulatedAspiLibrary::ExecuteRequests() {
  std::vector<aspi_emulation::Request> executes;
  for (const auto& request : Requests()) {
    if (request.command == aspi::kScExecScsiCmd) executes.push_back(request);
  }
  return executes;
}

std::string RigKindName(RigKind kind) { return kind == RigKind::PassThrough ? "PassThrough" : "Aspi"; }

TransportRig::TransportRig(RigKind kind, std::shared_ptr<platform::ScsiDevice> device,
                           aspi_emulation::Completion completion) {
  if (kind == RigKind::PassThrough) {
    platform::DriveTable::AttachVirtualDevice(kRigLetter, std::move(device));
    transport_ = std::make_unique<PassThroughTransport>(OsClass::Windows2000);
  } else {
    EmulatedAspiLibrary::Instance().SetupOne(std::move(device), completion);
    transport_ = std::make_unique<AspiTransport>();
  }
  // The address is filled in only if the bus came up. A failure at either step shows through
  // Ready(), not through an exception.
  ready_ = transport_->InitializeBus(&log_) && transport_->SetDriveParameters(kRigLetter, &drive_);
}

TransportRig::~TransportRig() {
  // The handle is closed while the transport still exists, and the drive table is emptied only
  // once nothing uses it.
  transport_->CloseDevice(&drive_);
  transport_.reset();
  platform::DriveTable::Reset();
}

TemporaryLog::TemporaryLog() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised tests have slashes in their names.
  std::string name = "pelorin_" + std::string(test->test_suite_name()) + "_" + test->name() + "_" +
                     std::to_string(std::random_device{}()) + ".log";
  std::replace(name.begin(), name.end(), '/', '_');
  path_ = (std::filesystem::temp_directory_path() / name).string();
  EXPECT_TRUE(writer_.Open(path_)) << path_;
}

TemporaryLog::~TemporaryLog() {
  // Closed before removal, since Windows may refuse to delete an open file.
  writer_.Close();
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

std::string TemporaryLog::Text() {
  // Closing makes sure that everything written has reached the file, so call this after the last
  // line is logged. The destructor closes the writer once more.
  writer_.Close();
  std::ifstream in(path_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace pelorin::testing

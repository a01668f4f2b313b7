#include "aspi_emulation/emulated_aspi.h"

#include <algorithm>
#include <cstring>

namespace pelorin::aspi_emulation {
namespace {

// How long an abort takes to settle on the worker, as on a real bus. A caller that let go of
// the request before the library signalled it would have its storage written after that.
constexpr std::uint32_t kAbortSettleMs = 20;

Request Describe(const void* block) {
  const auto* header = static_cast<const aspi::SrbExecScsiCmd*>(block);
  Request request;
  request.command = header->SRB_Cmd;
  request.adapter = header->SRB_HaId;
  request.block = block;
  return request;
}

}  // namespace

// The completion thread is running before the library first answers: a caller may end its
// process right after that answer, and a process that ends while one of its threads is still
// being started can crash in Wine's teardown (a test that passed, then SIGSEGV at exit).
EmulatedAspi::EmulatedAspi(Setup setup) : setup_(std::move(setup)) {
  platform::ManualResetEvent running;
  worker_.Start([this, &running] {
    running.Set();
    Worker();
  });
  running.Wait(platform::kWaitForever);
}

EmulatedAspi::~EmulatedAspi() {
  {
    platform::LockGuard hold(lock_);
    stopping_ = true;
  }
  workReady_.Set();
  worker_.Join();
}

void EmulatedAspi::Configure(const Setup& setup) {
  platform::LockGuard hold(lock_);
  setup_ = setup;
  requests_.clear();
}

std::vector<Request> EmulatedAspi::Requests() {
  platform::LockGuard hold(lock_);
  return requests_;
}

std::uint32_t EmulatedAspi::SupportInfo() {
  platform::LockGuard hold(lock_);
  const std::uint8_t status = setup_.adapterCount == 0 ? aspi::kSsNoAdapters : aspi::kSsComp;
  return std::uint32_t{status} << 8 | setup_.adapterCount;
}

std::uint32_t EmulatedAspi::SendCommand(void* block) {
  if (block == nullptr) return aspi::kSsInvalidCmd;
  switch (static_cast<const std::uint8_t*>(block)[0]) {
    case aspi::kScGetDiskInfo:
      return GetDiskInfo(*static_cast<aspi::SrbGetDiskInfo*>(block));
    case aspi::kScExecScsiCmd:
      return StartExecute(*static_cast<aspi::SrbExecScsiCmd*>(block));
    case aspi::kScAbortSrb:
      return Abort(*static_cast<aspi::SrbAbort*>(block));
    default: {
      platform::LockGuard hold(lock_);
      requests_.push_back(Describe(block));
      return aspi::kSsInvalidCmd;
    }
  }
}

std::uint8_t EmulatedAspi::GetDiskInfo(aspi::SrbGetDiskInfo& request) {
  platform::LockGuard hold(lock_);
  Request record = Describe(&request);
  record.target = request.SRB_Target;
  record.lun = request.SRB_Lun;
  requests_.push_back(record);
  if (request.SRB_HaId >= setup_.adapterCount) {
    request.SRB_Status = aspi::kSsInvalidHa;
  } else if (const Device* device = Find(request.SRB_HaId, request.SRB_Target, request.SRB_Lun)) {
    request.SRB_Int13HDriveInfo = device->driveNumber;
    request.SRB_Status = aspi::kSsComp;
  } else {
    request.SRB_Status = aspi::kSsNoDevice;
  }
  return request.SRB_Status;
}

std::uint8_t EmulatedAspi::StartExecute(aspi::SrbExecScsiCmd& request) {
  platform::LockGuard hold(lock_);
  Request record = Describe(&request);
  record.target = request.SRB_Target;
  record.lun = request.SRB_Lun;
  record.exec = request;
  requests_.push_back(record);
  if (request.SRB_HaId >= setup_.adapterCount) return request.SRB_Status = aspi::kSsInvalidHa;
  if (Find(request.SRB_HaId, request.SRB_Target, request.SRB_Lun) == nullptr) {
    return request.SRB_Status = aspi::kSsNoDevice;
  }
  switch (setup_.completion) {
    case Completion::AtOnce:
      Run(request);
      return request.SRB_Status;
    case Completion::Later:
      request.SRB_Status = aspi::kSsPending;
      Queue({&request, false});
      return aspi::kSsPending;
    case Completion::UntilAborted:
    case Completion::DespiteAbort:
      request.SRB_Status = aspi::kSsPending;
      held_.push_back(&request);
      return aspi::kSsPending;
  }
  return request.SRB_Status = aspi::kSsErr;
}

std::uint8_t EmulatedAspi::Abort(aspi::SrbAbort& request) {
  platform::LockGuard hold(lock_);
  Request record = Describe(&request);
  record.abortSubject = request.SRB_ToAbort;
  requests_.push_back(record);
  const auto it = std::find(held_.begin(), held_.end(), request.SRB_ToAbort);
  if (it == held_.end()) return request.SRB_Status = aspi::kSsAbortFail;
  aspi::SrbExecScsiCmd* subject = *it;
  held_.erase(it);
  const bool honoured = setup_.completion == Completion::UntilAborted;
  Queue({subject, honoured});
  return request.SRB_Status = honoured ? aspi::kSsComp : aspi::kSsAbortFail;
}

const Device* EmulatedAspi::Find(std::uint8_t adapter, std::uint8_t target, std::uint8_t lun) const {
  for (const Device& device : setup_.devices) {
    if (device.adapter == adapter && device.target == target && device.lun == lun && device.device) return &device;
  }
  return nullptr;
}

void EmulatedAspi::Run(aspi::SrbExecScsiCmd& request) {
  std::shared_ptr<platform::ScsiDevice> device;
  {
    platform::LockGuard hold(lock_);
    const Device* found = Find(request.SRB_HaId, request.SRB_Target, request.SRB_Lun);
    if (found != nullptr) device = found->device;
  }
  if (device == nullptr || request.SRB_CDBLen == 0 || request.SRB_CDBLen > sizeof request.CDBByte) {
    request.SRB_Status = device == nullptr ? aspi::kSsNoDevice : aspi::kSsErr;
    return;
  }
  platform::ScsiExchange exchange;
  exchange.cdb = request.CDBByte;
  exchange.cdbLength = request.SRB_CDBLen;
  exchange.data = static_cast<std::uint8_t*>(request.SRB_BufPointer);
  exchange.dataLength = request.SRB_BufPointer == nullptr ? 0 : request.SRB_BufLen;
  exchange.dataOut = (request.SRB_Flags & aspi::kSrbDirOut) != 0;
  device->Execute(exchange);
  request.SRB_HaStat = 0;
  request.SRB_TargStat = exchange.status;
  if (exchange.status == platform::kScsiStatusGood) {
    request.SRB_Status = aspi::kSsComp;
    return;
  }
  const std::size_t senseBytes =
      std::min({std::size_t{exchange.senseLength}, std::size_t{request.SRB_SenseLen}, sizeof request.SenseArea});
  std::memcpy(request.SenseArea, exchange.sense, senseBytes);
  request.SRB_Status = aspi::kSsErr;
}

void EmulatedAspi::Queue(Work work) {
  platform::LockGuard hold(lock_);
  work_.push_back(work);
  workReady_.Set();
}

void EmulatedAspi::Worker() {
  for (;;) {
    workReady_.Wait(platform::kWaitForever);
    Work work;
    bool settle = false;
    {
      platform::LockGuard hold(lock_);
      if (stopping_) return;
      if (work_.empty()) {
        workReady_.Reset();
        continue;
      }
      work = work_.front();
      work_.pop_front();
      settle = setup_.completion != Completion::Later;
    }
    if (settle) platform::SleepMs(kAbortSettleMs);
    aspi::SrbExecScsiCmd& request = *work.request;
    // Taken before the status is written: from then on the request belongs to its caller.
    const std::uintptr_t event = request.SRB_PostProc;
    const bool post = (request.SRB_Flags & aspi::kSrbEventNotify) != 0;
    if (work.aborted) {
      request.SRB_Status = aspi::kSsAborted;
    } else {
      Run(request);
    }
    if (post) platform::ManualResetEvent::SignalNative(event);
  }
}

}  // namespace pelorin::aspi_emulation

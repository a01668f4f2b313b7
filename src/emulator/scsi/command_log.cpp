/*
 * Keeps the command history in order behind one mutex, which every method that touches the entries
 * after construction takes.
 */
#include "emulator/scsi/command_log.h"

namespace pelorin::emulator {

CommandLog::CommandLog() { entries_.reserve(1024); }

void CommandLog::Record(const LoggedCommand& entry) {
  std::lock_guard<std::mutex> hold(mutex_);
  entries_.push_back(entry);
}

// Returns a copy, so the caller can walk it while other threads go on recording.
std::vector<LoggedCommand> CommandLog::Entries() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return entries_;
}

std::size_t CommandLog::Size() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return entries_.size();
}

std::uint64_t CommandLog::BytesTransferred(std::uint8_t opcode) const {
  std::lock_guard<std::mutex> hold(mutex_);
  // Summed in 64 bits, because many 32-bit transfers together can exceed 32 bits.
  std::uint64_t total = 0;
  for (const auto& entry : entries_) {
    if (entry.Opcode() == opcode) total += entry.transferred;
  }
  return total;
}

void CommandLog::Clear() {
  std::lock_guard<std::mutex> hold(mutex_);
  entries_.clear();
}

}  // namespace pelorin::emulator

#include "engine/wav_file_sink.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/wav_header.h"

namespace pelorin {

WavFileSink::WavFileSink() = default;

WavFileSink::~WavFileSink() {
  platform::LockGuard hold(lock_);
  CloseStream();
}

bool WavFileSink::Initialize() {
  platform::LockGuard hold(lock_);
  return true;
}

bool WavFileSink::CreateFile(const std::string& fileName) { return Open(fileName, "wb"); }

bool WavFileSink::CreateFileOver(const std::string& fileName) {
  platform::LockGuard hold(lock_);
  if (!Open(fileName, "r+b")) return false;
  writtenOver_ = fileName;
  return true;
}

bool WavFileSink::Open(const std::string& fileName, const char* mode) {
  platform::LockGuard hold(lock_);
  // A stream left open by a caller that skipped CloseFile would otherwise leak its handle.
  CloseStream();
  dataBytes_ = 0;
  // The system would stop reading the name at a NUL and replace the file the name begins
  // with, perhaps one an earlier entry finished, while the host believes it named another.
  if (fileName.find('\0') != std::string::npos) return false;
  file_ = std::fopen(fileName.c_str(), mode);
  if (file_ == nullptr) return false;
  // Every block is flushed as it is written, so a stream buffer only split each block into
  // three system writes (the buffer's tail, the middle, the rest at the flush); without one,
  // a block is one write.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  WriteHeader();
  return true;
}

bool WavFileSink::WriteData(const std::uint8_t* data, std::int32_t count) {
  platform::LockGuard hold(lock_);
  if (file_ == nullptr || count < 0 || (data == nullptr && count > 0)) return false;
  if (count == 0) return true;
  // No disc comes near the limit, but a range past the lead-out read with failures ignored
  // can: a header that wrapped round would make the file a few bytes long to every reader.
  if (static_cast<std::uint32_t>(count) > kMaxWavDataBytes - dataBytes_) return false;
  const auto length = static_cast<std::size_t>(count);
  // Flushing here makes a full disk show on this block instead of vanishing inside the
  // stream's buffer, which the header at close would then count as written.
  if (std::fwrite(data, 1, length, file_) != length || std::fflush(file_) != 0) {
    std::clearerr(file_);
    return false;
  }
  dataBytes_ += static_cast<std::uint32_t>(count);
  return true;
}

bool WavFileSink::CloseFile() {
  platform::LockGuard hold(lock_);
  if (file_ == nullptr) return false;
  const long end = std::ftell(file_);
  std::fseek(file_, 0, SEEK_SET);
  WriteHeader();
  return CloseStream(end);
}

bool WavFileSink::ShutDown() {
  platform::LockGuard hold(lock_);
  return true;
}

void WavFileSink::WriteHeader() {
  // Unchecked by design: only opening the file and the data writes report failure.
  const auto header = MakeWavHeader(dataBytes_);
  std::fwrite(header.data(), 1, header.size(), file_);
}

bool WavFileSink::CloseStream(long end) {
  if (file_ == nullptr) return true;
  if (end < 0) end = std::ftell(file_);
  std::fclose(file_);
  file_ = nullptr;
  if (writtenOver_.empty()) return true;
  // A file made ready is as long as the whole file was to be; the rest of its storage goes.
  const std::string name = std::exchange(writtenOver_, {});
  std::error_code ec;
  if (end >= 0) std::filesystem::resize_file(name, static_cast<std::uintmax_t>(end), ec);
  return end >= 0 && !ec;
}

}  // namespace pelorin

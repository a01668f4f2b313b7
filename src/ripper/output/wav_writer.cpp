#include "ripper/output/wav_writer.h"

#include <limits>

namespace pelorin::ripper {

WavWriter::WavWriter(std::vector<FilePreparer::Planned> files)
    : preparer_(std::make_unique<FilePreparer>(std::move(files))) {}

bool WavWriter::Open(const std::string& path, std::uint32_t) {
  if (preparer_ && preparer_->Take(path) && sink_.CreateFileOver(path)) return true;
  return sink_.CreateFile(path);
}

bool WavWriter::Write(std::span<const std::uint8_t> audio) {
  if (audio.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  return sink_.WriteData(audio.data(), static_cast<std::int32_t>(audio.size()));
}

bool WavWriter::Close() { return sink_.CloseFile(); }

const std::string& WavWriter::LastError() const {
  static const std::string kNone;
  return kNone;
}

}  // namespace pelorin::ripper

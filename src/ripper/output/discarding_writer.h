// A writer for a test pass: it takes the audio and keeps nothing, so that only the checksums
// the output takes of it remain.
#pragma once

#include "ripper/output/file_writer.h"

namespace pelorin::ripper {

class DiscardingWriter final : public FileWriter {
 public:
  bool Open(const std::string&, std::uint32_t) override { return true; }
  bool Write(std::span<const std::uint8_t>) override { return true; }
  bool Close() override { return true; }
  const std::string& LastError() const override { return none_; }

 private:
  std::string none_;
};

}  // namespace pelorin::ripper

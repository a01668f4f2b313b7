// WAV files, written by the engine's own WAV sink, so that they are byte for byte the files the
// control writes when it has no encoder.
#pragma once

#include <memory>
#include <vector>

#include "engine/wav_file_sink.h"
#include "ripper/output/file_preparer.h"
#include "ripper/output/file_writer.h"

namespace pelorin::ripper {

class WavWriter final : public FileWriter {
 public:
  WavWriter() = default;
  // The files the control will write, in its order: each is made ahead of its turn, so that
  // writing it only fills storage already taken.
  explicit WavWriter(std::vector<FilePreparer::Planned> files);

  // The header is written when the file closes, with the length the file then has.
  bool Open(const std::string& path, std::uint32_t frames) override;
  bool Write(std::span<const std::uint8_t> audio) override;
  bool Close() override;
  // The sink has no words of its own: the statuses of the run tell what went wrong.
  const std::string& LastError() const override;

 private:
  // Declared before the sink, so that a file the sink leaves open is closed before the files
  // made ahead and never taken are removed.
  std::unique_ptr<FilePreparer> preparer_;
  WavFileSink sink_;
};

}  // namespace pelorin::ripper

// FLAC files through libFLAC, in this process: 16-bit stereo at 44.1 kHz as the disc holds it.
// The encoder leaves room (padding) before the audio for the file's tags, which the tag writer
// (file_tags.h) fills once the audio is written, and for those known only once the rip is over,
// so that adding them never moves the audio.
#pragma once

#include <FLAC/stream_encoder.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "ripper/output/file_tags.h"
#include "ripper/output/file_writer.h"
#include "ripper/output/vorbis_comments.h"
#include "ripper/result.h"

namespace pelorin::ripper {

class FlacWriter final : public FileWriter {
 public:
  // Comments for each file the control will write, by the path it writes it under.
  explicit FlacWriter(std::map<std::string, Comments> comments, TagStyle style = {});
  ~FlacWriter() override;
  FlacWriter(const FlacWriter&) = delete;
  FlacWriter& operator=(const FlacWriter&) = delete;

  bool Open(const std::string& path, std::uint32_t frames) override;
  // The same into `file`, opened for writing at `path` by the caller and taken over here,
  // whatever happens, so that the name is not opened again once it was made safely.
  bool Open(const std::string& path, std::uint32_t frames, std::FILE* file);
  bool Write(std::span<const std::uint8_t> audio) override;
  bool Close() override;
  const std::string& LastError() const override { return error_; }

 private:
  // Stereo samples widened at a time: 4608 of them, one libFLAC block and a bit, in 36 KB.
  static constexpr std::size_t kPiecePairs = 4608;

  void Release();
  // Hands the first `pairs` stereo samples of the buffer to the encoder.
  bool Encode(std::size_t pairs);

  std::map<std::string, Comments> comments_;
  TagStyle style_;
  FLAC__StreamEncoder* encoder_ = nullptr;
  FLAC__StreamMetadata* padding_ = nullptr;
  std::string path_;
  std::string error_;
  std::uint8_t carry_[4] = {};  // a stereo sample cut between two writes
  std::size_t carried_ = 0;
  std::unique_ptr<FLAC__int32[]> samples_;  // a piece of a write, widened for the encoder
};

// Sets up an encoder as every FLAC file of a rip is encoded, for a file of `samples` stereo
// samples; the metadata is the caller's. False when the encoder refused a setting.
bool SetRipEncoding(FLAC__StreamEncoder* encoder, std::uint64_t samples);

}  // namespace pelorin::ripper

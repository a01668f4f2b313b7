// MP3 files through libmp3lame, in this process: the disc's 16-bit stereo at 44.1 kHz in, VBR
// at the quality of `lame -V 2` out. Each file opens with an ID3v2 tag made by the tag writer
// (file_tags.h) from the same fields a FLAC file of the track carries, and its first frame is
// mended on close into the
// LAME tag, which tells players the length and the encoder's delay, so that a track plays for
// exactly its own samples.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ripper/output/file_tags.h"
#include "ripper/output/file_writer.h"
#include "ripper/output/vorbis_comments.h"

struct lame_global_struct;

namespace pelorin::ripper {

class Mp3Writer final : public FileWriter {
 public:
  // Comments for each file the control will write, by the path it writes it under; each
  // becomes the ID3v2 frame that taggers read its field from.
  explicit Mp3Writer(std::map<std::string, Comments> comments, TagStyle style = {});

  bool Open(const std::string& path, std::uint32_t frames) override;
  bool Write(std::span<const std::uint8_t> audio) override;
  bool Close() override;
  const std::string& LastError() const override { return error_; }

 private:
  struct EncoderClose {
    void operator()(lame_global_struct* encoder) const;
  };
  struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  // Writes the encoder's output; false, with the system's reason, when the file did not take it.
  bool Put(const unsigned char* bytes, std::size_t size);
  // Records why, lets go of the file and the encoder, and returns false. errno is kept as the
  // failure left it, for the caller that reports the system's reason.
  bool Fail(const std::string& why);

  std::map<std::string, Comments> comments_;
  TagStyle style_;
  std::unique_ptr<lame_global_struct, EncoderClose> encoder_;
  std::unique_ptr<std::FILE, FileClose> file_;
  long audioStart_ = 0;  // where the tag ends: the LAME tag replaces the frame there
  std::vector<short> samples_;
  std::vector<unsigned char> encoded_;
  std::string path_;
  std::string error_;
  std::uint8_t carry_[4] = {};  // a stereo sample cut between two writes
  std::size_t carried_ = 0;
};

}  // namespace pelorin::ripper

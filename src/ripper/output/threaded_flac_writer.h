// FLAC files encoded on threads of their own. Encoding a track takes a core several times as
// long as reading it from a fast drive, so the writer the rip's pipeline calls only holds each
// file's audio aside, in an unnamed temporary file the system removes however the process ends,
// and once the file is closed one of a few encoder threads, as many as the process has
// processors, encodes it into its FLAC file while the reads go on with the next tracks. The
// reads never wait on an encoder, and the memory a rip takes does not grow with the tracks
// waiting their turn: they wait in the system's file cache. Where no temporary file can be made
// or no thread started, a file is encoded as it is written, as FlacWriter does.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/sync.h"
#include "ripper/output/file_writer.h"
#include "ripper/output/flac_writer.h"
#include "ripper/output/vorbis_comments.h"

namespace pelorin::ripper {

class ThreadedFlacWriter final : public FileWriter {
 public:
  // Comments for each file, by the path it is written under; at most `encoders` files are
  // encoded at once.
  ThreadedFlacWriter(std::map<std::string, Comments> comments, unsigned encoders, TagStyle style = {});
  // Every file closed is finished first.
  ~ThreadedFlacWriter() override;
  ThreadedFlacWriter(const ThreadedFlacWriter&) = delete;
  ThreadedFlacWriter& operator=(const ThreadedFlacWriter&) = delete;

  // A file written again is opened once its earlier encoding is over.
  bool Open(const std::string& path, std::uint32_t frames) override;
  bool Write(std::span<const std::uint8_t> audio) override;
  // Hands the file to an encoder: true once it is on its way. Whether it was finished, Settle says.
  bool Close() override;
  const std::string& LastError() const override;
  std::vector<LateFailure> Settle() override;

 private:
  struct Held {
    std::string path;
    std::uint32_t frames = 0;
    std::FILE* audio = nullptr;  // the temporary file, owned
    std::FILE* flac = nullptr;   // the FLAC file, opened at once and owned until encoded
  };

  static void Drop(Held& held);
  bool StartEncoders();
  void Encoders();
  // Encodes a held file into its FLAC file; empty when done, else why not.
  std::string Encode(Held& held);
  FlacWriter& Direct(const std::string& path);

  std::map<std::string, Comments> comments_;
  unsigned encoders_;
  TagStyle style_;
  std::vector<std::unique_ptr<platform::Thread>> threads_;

  // The pipeline's thread alone touches these.
  Held open_;
  std::unique_ptr<FlacWriter> direct_;  // the open file, encoded as it is written
  std::string error_;

  std::mutex mutex_;
  std::condition_variable waiting_;   // for the encoders
  std::condition_variable finished_;  // for whoever waits on a file
  std::deque<Held> queue_;
  std::multiset<std::string> busy_;   // paths queued or being encoded
  std::vector<LateFailure> failures_;
  bool stopping_ = false;
};

}  // namespace pelorin::ripper

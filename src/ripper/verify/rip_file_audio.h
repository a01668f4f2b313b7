// The audio of a file an earlier rip left, WAV or FLAC, read for its checksums. The file is named
// by a cue sheet the user was given, so it is opened only as a plain file of the rip's folder
// itself (platform/file_storage.h), and whatever it holds is checked before it is believed: a
// WAV's chunks, a FLAC's frames and the MD5 of its audio.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "ripper/result.h"

namespace pelorin::ripper {

class RipFileAudio {
 public:
  virtual ~RipFileAudio() = default;

  // Fails with the reason in words: "not found", "is a symbolic link, which a verify never
  // follows", "is neither a WAV nor a FLAC file", "is not CD audio (16-bit stereo at 44.1 kHz)".
  static Result<std::shared_ptr<RipFileAudio>> Open(const std::filesystem::path& folder, const std::string& name);

  // Bytes of audio the file says it holds.
  std::uint64_t Bytes() const { return bytes_; }
  // Hands over bytes [first, end) of its audio in order, in pieces; fails with the reason when
  // not all of them could be read or they are not what the file says it holds (cut short,
  // damaged frames, an MD5 that does not match).
  virtual Result<Done> Read(std::uint64_t first, std::uint64_t end,
                            const std::function<void(std::span<const std::uint8_t>)>& take) const = 0;
  // Where a WAV file's audio starts in it; nothing for a FLAC file.
  virtual std::optional<std::uint64_t> WavAudioAt() const { return std::nullopt; }

 protected:
  RipFileAudio(std::filesystem::path folder, std::string name, std::uint64_t bytes)
      : folder_(std::move(folder)), name_(std::move(name)), bytes_(bytes) {}
  // The file opened anew, as Open checked it; null when that fails now.
  std::FILE* Reopen() const;

  std::filesystem::path folder_;
  std::string name_;
  std::uint64_t bytes_ = 0;
};

}  // namespace pelorin::ripper

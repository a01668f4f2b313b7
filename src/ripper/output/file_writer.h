// How a rip's audio becomes one file of its format: opened with the length it will have,
// written in whole frames as the control hands them over, and closed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pelorin::ripper {

class FileWriter {
 public:
  virtual ~FileWriter() = default;

  // True when the file is ready to take `frames` frames of audio.
  virtual bool Open(const std::string& path, std::uint32_t frames) = 0;
  // True when every byte was taken.
  virtual bool Write(std::span<const std::uint8_t> audio) = 0;
  // True when the open file was finished as its format requires.
  virtual bool Close() = 0;
  // Why the last file could not be opened or did not close well, for the user; empty when the
  // control's own status says all there is to say.
  virtual const std::string& LastError() const = 0;

  // A file that a writer finishes after its Close has returned, and why it could not.
  struct LateFailure {
    std::string path;
    std::string reason;  // for a list of the files that already names each
  };
  // Waits until every file closed so far is finished; those that could not be, since the last
  // call. A writer that finishes each file in its Close has nothing to wait for.
  virtual std::vector<LateFailure> Settle() { return {}; }
};

}  // namespace pelorin::ripper

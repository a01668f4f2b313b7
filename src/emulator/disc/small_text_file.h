// Reading the small text files that a drive table or a description names (CUE sheets and
// description files). The name comes from outside, so it may be a directory, a FIFO, a device or
// a file of any size: only regular files are read, and never more than the limit, so that no name
// can crash, hang or exhaust the reader before its limit is checked.
#pragma once

#include <cstddef>
#include <string>

namespace pelorin::emulator {

enum class TextFileRead { Read, CannotOpen, NotRegularFile, TooLarge };

// The whole file into `text` when it is a regular file of at most `maxBytes` bytes.
TextFileRead ReadSmallTextFile(const std::string& path, std::size_t maxBytes, std::string& text);

}  // namespace pelorin::emulator

// The files in which drives are remembered between runs (drives.conf, and what drive analyze
// found out beside it): small text of one line per drive model, read whole, and written so that
// no reader ever finds half of one. Each file says what its lines hold; this is what they share.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "ripper/result.h"

namespace pelorin::ripper {

// The text of `file`, empty when there is none yet. "PATH: why" when it is no regular file, cannot
// be read, or is larger than a file of `what` ("drive offsets") can be.
Result<std::string> ReadRememberedFile(const std::filesystem::path& file, std::string_view what);

// Makes the folder when it is missing, then writes the text whole (WriteFileAtomically): a
// temporary of its own, never through a link, flushed, then renamed over. The file's path, or why not.
Result<std::filesystem::path> WriteRememberedFile(const std::filesystem::path& file, std::string_view text);

// Gives `read` each line of `text` that is neither blank nor a comment ('#'), without the blanks
// before it; the first reason `read` gives comes back as "line N: why", and nothing when every
// line was read.
std::string ReadRememberedLines(std::string_view text, const std::function<std::string(std::string_view)>& read);

}  // namespace pelorin::ripper

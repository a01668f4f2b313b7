#include "ripper/output/atomic_file.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "ripper/output/file_commit.h"

namespace pelorin::ripper {

Result<std::filesystem::path> WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                                                  const std::filesystem::path& temporary) {
  using Answer = Result<std::filesystem::path>;
  const std::filesystem::path marked = temporary.empty() ? MarkedPath(path) : temporary;
  {
    errno = 0;
    std::ofstream out(marked, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) {
      // The stream keeps no reason of its own; the system's is still in errno.
      const int error = errno;
      std::error_code ignored;
      std::filesystem::remove(marked, ignored);
      return Answer::Fail(path.string() + ": cannot be written" +
                          (error != 0 ? ": " + std::generic_category().message(error) : std::string()));
    }
  }
  std::error_code ec;
  std::filesystem::rename(marked, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(marked, ignored);
    return Answer::Fail(path.string() + ": cannot take its name: " + ec.message());
  }
  return path;
}

}  // namespace pelorin::ripper

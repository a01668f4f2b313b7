/*
 * Writes text to a temporary file and gives it the final name only once the write has succeeded. A
 * failure in either step becomes a reason that starts with the final path.
 */
#include "ripper/output/atomic_file.h"

#include <cerrno>
#include <system_error>

#include "platform/file_storage.h"
#include "ripper/output/file_commit.h"
#include "ripper/output/temporary_names.h"

namespace pelorin::ripper {

Result<std::filesystem::path> WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
  using Answer = Result<std::filesystem::path>;
  const std::filesystem::path temporary = TemporaryPath(path);
  // Cleared so that a failure which sets no errno is not explained by an older error.
  errno = 0;
  if (!platform::WriteNewFile(temporary, text)) {
    const int error = errno;
    return Answer::Fail(path.string() + ": cannot be written" +
                        (error != 0 ? ": " + std::generic_category().message(error) : std::string()));
  }
  if (std::string problem = GiveFinalName(temporary, path); !problem.empty()) {
    // A separate code, so that a failed removal cannot replace the reason being reported.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return Answer::Fail(path.string() + ": cannot take its name: " + problem);
  }
  return path;
}

}  // namespace pelorin::ripper

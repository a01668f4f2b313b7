// A file's storage taken before its bytes are written. Only the ripper asks for it, and only the
// native build has a ripper, so there is a POSIX body alone.
#pragma once

#include <cstdint>
#include <filesystem>

namespace pelorin::platform {

// Creates `path`, where nothing may be yet, `bytes` long with every byte of its storage taken
// (read back as zeros). False, with nothing left at `path`, when the file cannot be made or its
// file system cannot take storage ahead of the writing; filling the file with zeros instead
// would cost what taking the storage ahead is meant to save.
bool CreateFileWithStorage(const std::filesystem::path& path, std::uint64_t bytes);

}  // namespace pelorin::platform

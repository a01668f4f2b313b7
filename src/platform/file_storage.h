// A rip's files on the disk: made new, their storage taken ahead, flushed, and given their names.
// Only the ripper asks for them, and only the native build has a ripper, so there is a POSIX
// body alone. Every call that fails leaves the system's reason in errno.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace pelorin::platform {

// Creates `path`, where nothing may be yet, `bytes` long with every byte of its storage taken
// (read back as zeros). False, with nothing left at `path`, when the file cannot be made or its
// file system cannot take storage ahead of the writing; filling the file with zeros instead
// would cost what taking the storage ahead is meant to save.
bool CreateFileWithStorage(const std::filesystem::path& path, std::uint64_t bytes);

// Creates an empty `path` of its own: never over anything that is there, a link included, so
// that nothing the name might point at is opened.
bool CreateNewFile(const std::filesystem::path& path);

// As CreateNewFile, with `text` in it, flushed to the disk before it returns. False, with
// nothing of it left, when any of that fails.
bool WriteNewFile(const std::filesystem::path& path, std::string_view text);

// Opens for writing, emptied, the file at `path` that this process made there with
// CreateNewFile, or makes it when nothing is there: never through a link (a dangling one
// included), and only a plain file of a single name, so that whatever took the name since is
// not written to. Null, with the reason in errno, otherwise.
std::FILE* OpenMadeFile(const std::filesystem::path& path);

// Opens for reading the plain file `name` (one name, no folder in it) inside `folder`: never
// through a link, nor anything but a plain file (a FIFO would hang the reader), so that a name
// in a file the user was given cannot reach outside the folder. Null, with the reason in errno
// (ELOOP for a link, EINVAL for anything else that is not a plain file), otherwise.
std::FILE* OpenPlainFileIn(const std::filesystem::path& folder, const std::filesystem::path& name);

// Opens, for reading and writing as it is, the plain file of a single name at `path` that this
// process made: never through a link, never a file that shares its storage with another name.
// A descriptor for the caller to own, or -1 with the reason in errno. The tag library takes a
// descriptor, so that what it rewrites is the file the rip made, whatever took the name since.
int OpenMadeFileForUpdate(const std::filesystem::path& path);

// Flushes the file's bytes to the disk; `path` must be a file, not a link to one.
bool SyncFile(const std::filesystem::path& path);
// Flushes the folder's names, so that a rename within it outlives a power cut.
bool SyncFolder(const std::filesystem::path& folder);

// Renames `from` to `to` only while nothing is at `to`; false (EEXIST) when something is.
bool RenameOverNothing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace pelorin::platform

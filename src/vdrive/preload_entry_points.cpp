// The C library functions the preload library interposes. Each one asks first whether its
// path or descriptor is the emulated node and otherwise hands the call, unchanged, to the
// next definition (the C library's): every other file and every other ioctl goes to the system.
// Past the first look-up of each next definition, a call that is not the node's neither
// allocates nor locks, so the functions are safe before the library is set up and in any thread;
// calls on the node take the drive's lock.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vdrive/emulated_node.h"
#include "vdrive/node_stat.h"

namespace {

namespace node = pelorin::vdrive::node;

// The next definition of a function, looked up once. A lookup may run twice when two threads
// race to it; both find the same address.
template <typename Function>
Function* Next(std::atomic<void*>& slot, const char* name) {
  void* address = slot.load(std::memory_order_acquire);
  if (address == nullptr) {
    address = ::dlsym(RTLD_NEXT, name);
    slot.store(address, std::memory_order_release);
  }
  return reinterpret_cast<Function*>(address);
}

// `real`, the next definition of `name`; without one the call fails with ENOSYS and `failed`.
#define PELORIN_NEXT_OR(name, type, failed)       \
  static std::atomic<void*> next_##name{nullptr}; \
  auto* real = Next<type>(next_##name, #name);    \
  if (real == nullptr) {                          \
    errno = ENOSYS;                               \
    return failed;                                \
  }
#define PELORIN_NEXT(name, type) PELORIN_NEXT_OR(name, type, -1)

bool TakesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// The variadic argument after `last`, taken where va_start can only run: in the interposed
// function itself. open's mode is there only when the flags ask for one; fcntl's and ioctl's
// argument is passed on as it came.
#define PELORIN_TAKE_MODE(last)                                \
  mode_t mode = 0;                                             \
  if (TakesMode(last)) {                                       \
    va_list args;                                              \
    va_start(args, last);                                      \
    mode = static_cast<mode_t>(va_arg(args, unsigned));        \
    va_end(args);                                              \
  }
#define PELORIN_TAKE_ARG(last)     \
  void* arg = nullptr;             \
  {                                \
    va_list args;                  \
    va_start(args, last);          \
    arg = va_arg(args, void*);     \
    va_end(args);                  \
  }

int OpenNode(int flags) {
  if ((flags & O_DIRECTORY) != 0) {
    errno = ENOTDIR;
    return -1;
  }
  return node::Open(flags);
}

bool IsNodeAt(int dirfd, const char* path) {
  // The node is named by its absolute path, which ignores the directory descriptor.
  (void)dirfd;
  return node::IsNode(path);
}

// fstatat(fd, "", AT_EMPTY_PATH) is fstat; the C library declares the path never null, but a
// program may still pass one, and the system answers that with EFAULT.
bool EmptyPath(const char* path) { return path != nullptr && path[0] == '\0'; }

// Whether fstatat asks about the node: by its path, or as fstat of a descriptor of it.
bool StatsNode(int dirfd, const char* path, int flags) {
  return IsNodeAt(dirfd, path) || (EmptyPath(path) && (flags & AT_EMPTY_PATH) != 0 && node::IsEmulated(dirfd));
}

template <typename Stat>
int StatNode(Stat* info) {
  if (info == nullptr) {
    errno = EFAULT;
    return -1;
  }
  pelorin::vdrive::FillNodeStat(node::Path(), *info);
  return 0;
}

bool NoPath(const char* path) { return path == nullptr; }

int StatxNode(struct statx* info) {
  if (info == nullptr) {
    errno = EFAULT;
    return -1;
  }
  pelorin::vdrive::FillNodeStatx(node::Path(), *info);
  return 0;
}

// The node has no extended attributes, as a device node without a security module's label or
// an access list: `ls -l` asks for both and says nothing when there are none.
ssize_t NoAttribute() {
  errno = ENODATA;
  return -1;
}

int DupOf(int from, int result) {
  if (result >= 0) node::CopyMark(from, result);
  return result;
}

// F_DUPFD and F_DUPFD_CLOEXEC give a copy of the descriptor, which is the node's when it was.
int FcntlOf(int fd, int command, int result) {
  return command == F_DUPFD || command == F_DUPFD_CLOEXEC ? DupOf(fd, result) : result;
}

// The flags fopen gives open for a mode string, as the C library reads it: the first letter,
// then up to six more of "+xbmce" (others ignored) until a ",ccs=" or the end.
bool StreamFlags(const char* mode, int& flags) {
  if (mode == nullptr) return false;
  int access = 0;
  int extra = 0;
  switch (mode[0]) {
    case 'r': access = O_RDONLY; break;
    case 'w': access = O_WRONLY; extra = O_CREAT | O_TRUNC; break;
    case 'a': access = O_WRONLY; extra = O_CREAT | O_APPEND; break;
    default: return false;
  }
  for (int i = 1; i < 7 && mode[i] != '\0' && mode[i] != ','; ++i) {
    if (mode[i] == '+') access = O_RDWR;
    if (mode[i] == 'x') extra |= O_EXCL;
    if (mode[i] == 'e') extra |= O_CLOEXEC;
  }
  flags = access | extra;
  return true;
}

// fopen of the node: a stream over a descriptor of the node, which fclose gives back through
// the library like any other.
FILE* OpenNodeStream(const char* mode) {
  int flags = 0;
  if (!StreamFlags(mode, flags)) {
    errno = EINVAL;
    return nullptr;
  }
  PELORIN_NEXT_OR(fdopen, FILE*(int, const char*), nullptr);
  const int fd = OpenNode(flags);
  if (fd < 0) return nullptr;
  FILE* stream = real(fd, mode);
  if (stream == nullptr) {
    const int error = errno;
    node::Unmark(fd);
    ::syscall(SYS_close, fd);
    errno = error;
  }
  return stream;
}

}  // namespace

extern "C" {

// Set up when the library is loaded, and the report written as the process ends.
__attribute__((constructor)) static void PelorinVdriveLoad() { node::Configure(); }
__attribute__((destructor)) static void PelorinVdriveUnload() { node::WriteReport(); }

#define PELORIN_EXPORT __attribute__((visibility("default")))

PELORIN_EXPORT int open(const char* path, int flags, ...) {
  PELORIN_TAKE_MODE(flags);
  if (node::IsNode(path)) return OpenNode(flags);
  PELORIN_NEXT(open, int(const char*, int, ...));
  return real(path, flags, mode);
}

PELORIN_EXPORT int open64(const char* path, int flags, ...) {
  PELORIN_TAKE_MODE(flags);
  if (node::IsNode(path)) return OpenNode(flags);
  PELORIN_NEXT(open64, int(const char*, int, ...));
  return real(path, flags, mode);
}

// The fortified forms a program built with _FORTIFY_SOURCE calls instead.
PELORIN_EXPORT int __open_2(const char* path, int flags) {
  if (node::IsNode(path)) return OpenNode(flags);
  PELORIN_NEXT(__open_2, int(const char*, int));
  return real(path, flags);
}

PELORIN_EXPORT int __open64_2(const char* path, int flags) {
  if (node::IsNode(path)) return OpenNode(flags);
  PELORIN_NEXT(__open64_2, int(const char*, int));
  return real(path, flags);
}

PELORIN_EXPORT int openat(int dirfd, const char* path, int flags, ...) {
  PELORIN_TAKE_MODE(flags);
  if (IsNodeAt(dirfd, path)) return OpenNode(flags);
  PELORIN_NEXT(openat, int(int, const char*, int, ...));
  return real(dirfd, path, flags, mode);
}

PELORIN_EXPORT int openat64(int dirfd, const char* path, int flags, ...) {
  PELORIN_TAKE_MODE(flags);
  if (IsNodeAt(dirfd, path)) return OpenNode(flags);
  PELORIN_NEXT(openat64, int(int, const char*, int, ...));
  return real(dirfd, path, flags, mode);
}

PELORIN_EXPORT int __openat_2(int dirfd, const char* path, int flags) {
  if (IsNodeAt(dirfd, path)) return OpenNode(flags);
  PELORIN_NEXT(__openat_2, int(int, const char*, int));
  return real(dirfd, path, flags);
}

PELORIN_EXPORT int __openat64_2(int dirfd, const char* path, int flags) {
  if (IsNodeAt(dirfd, path)) return OpenNode(flags);
  PELORIN_NEXT(__openat64_2, int(int, const char*, int));
  return real(dirfd, path, flags);
}

// Every way the C library gives descriptors back unmarks them first, so that nothing opened
// later inherits a mark. (One it gives back behind our back is caught by IsEmulated.)
PELORIN_EXPORT int close(int fd) {
  node::Unmark(fd);
  PELORIN_NEXT(close, int(int));
  return real(fd);
}

PELORIN_EXPORT int close_range(unsigned first, unsigned last, int flags) noexcept {
  // CLOSE_RANGE_CLOEXEC closes nothing now: the descriptors stay the node until exec, which
  // starts the program over without marks. CLOSE_RANGE_UNSHARE closes them in a descriptor table
  // of the caller's own, while other threads keep theirs, so the marks stay for those, and
  // IsEmulated answers each thread from its own table. Flags the system refuses change nothing.
  if (flags == 0 && first <= last) node::UnmarkRange(first, last);
  PELORIN_NEXT(close_range, int(unsigned, unsigned, int));
  return real(first, last, flags);
}

PELORIN_EXPORT void closefrom(int first) noexcept {
  node::UnmarkRange(static_cast<unsigned>(first < 0 ? 0 : first), ~0u);
  static std::atomic<void*> next_closefrom{nullptr};
  auto* real = Next<void(int)>(next_closefrom, "closefrom");
  if (real != nullptr) real(first);
}

PELORIN_EXPORT int fclose(FILE* stream) {
  // The C library closes the stream's descriptor by its own means, whatever fclose returns.
  if (stream != nullptr) node::Unmark(::fileno(stream));
  PELORIN_NEXT(fclose, int(FILE*));
  return real(stream);
}

PELORIN_EXPORT FILE* fopen(const char* path, const char* mode) {
  if (node::IsNode(path)) return OpenNodeStream(mode);
  PELORIN_NEXT_OR(fopen, FILE*(const char*, const char*), nullptr);
  return real(path, mode);
}

PELORIN_EXPORT FILE* fopen64(const char* path, const char* mode) {
  if (node::IsNode(path)) return OpenNodeStream(mode);
  PELORIN_NEXT_OR(fopen64, FILE*(const char*, const char*), nullptr);
  return real(path, mode);
}

// freopen closes the stream's descriptor inside the C library and opens the new file, most
// often on the same number. Reopening the node this way is not emulated.
PELORIN_EXPORT FILE* freopen(const char* path, const char* mode, FILE* stream) {
  const int old = stream != nullptr ? ::fileno(stream) : -1;
  PELORIN_NEXT_OR(freopen, FILE*(const char*, const char*, FILE*), nullptr);
  FILE* result = real(path, mode, stream);
  node::UnmarkIfGone(old);
  return result;
}

PELORIN_EXPORT FILE* freopen64(const char* path, const char* mode, FILE* stream) {
  const int old = stream != nullptr ? ::fileno(stream) : -1;
  PELORIN_NEXT_OR(freopen64, FILE*(const char*, const char*, FILE*), nullptr);
  FILE* result = real(path, mode, stream);
  node::UnmarkIfGone(old);
  return result;
}

PELORIN_EXPORT int dup(int fd) noexcept {
  PELORIN_NEXT(dup, int(int));
  return DupOf(fd, real(fd));
}

PELORIN_EXPORT int dup2(int fd, int copy) noexcept {
  PELORIN_NEXT(dup2, int(int, int));
  return DupOf(fd, real(fd, copy));
}

PELORIN_EXPORT int dup3(int fd, int copy, int flags) noexcept {
  PELORIN_NEXT(dup3, int(int, int, int));
  return DupOf(fd, real(fd, copy, flags));
}

PELORIN_EXPORT int fcntl(int fd, int command, ...) {
  PELORIN_TAKE_ARG(command);
  PELORIN_NEXT(fcntl, int(int, int, ...));
  return FcntlOf(fd, command, real(fd, command, arg));
}

PELORIN_EXPORT int fcntl64(int fd, int command, ...) {
  PELORIN_TAKE_ARG(command);
  PELORIN_NEXT(fcntl64, int(int, int, ...));
  return FcntlOf(fd, command, real(fd, command, arg));
}

PELORIN_EXPORT int ioctl(int fd, unsigned long request, ...) noexcept {
  PELORIN_TAKE_ARG(request);
  if (node::IsEmulated(fd)) {
    const pelorin::vdrive::IoctlResult result = node::Ioctl(request, arg);
    if (result.value < 0) errno = result.error;
    return result.value;
  }
  PELORIN_NEXT(ioctl, int(int, unsigned long, ...));
  return real(fd, request, arg);
}

PELORIN_EXPORT ssize_t read(int fd, void* buffer, size_t count) {
  if (node::IsEmulated(fd)) {
    // The block device's 2048-byte sectors are not emulated; an audio disc gives EIO there too.
    node::Trace("read", count);
    errno = EIO;
    return -1;
  }
  PELORIN_NEXT(read, ssize_t(int, void*, size_t));
  return real(fd, buffer, count);
}

PELORIN_EXPORT int stat(const char* path, struct stat* info) noexcept {
  if (node::IsNode(path)) return StatNode(info);
  PELORIN_NEXT(stat, int(const char*, struct stat*));
  return real(path, info);
}

PELORIN_EXPORT int stat64(const char* path, struct stat64* info) noexcept {
  if (node::IsNode(path)) return StatNode(info);
  PELORIN_NEXT(stat64, int(const char*, struct stat64*));
  return real(path, info);
}

PELORIN_EXPORT int lstat(const char* path, struct stat* info) noexcept {
  if (node::IsNode(path)) return StatNode(info);
  PELORIN_NEXT(lstat, int(const char*, struct stat*));
  return real(path, info);
}

PELORIN_EXPORT int lstat64(const char* path, struct stat64* info) noexcept {
  if (node::IsNode(path)) return StatNode(info);
  PELORIN_NEXT(lstat64, int(const char*, struct stat64*));
  return real(path, info);
}

PELORIN_EXPORT int fstat(int fd, struct stat* info) noexcept {
  if (node::IsEmulated(fd)) return StatNode(info);
  PELORIN_NEXT(fstat, int(int, struct stat*));
  return real(fd, info);
}

PELORIN_EXPORT int fstat64(int fd, struct stat64* info) noexcept {
  if (node::IsEmulated(fd)) return StatNode(info);
  PELORIN_NEXT(fstat64, int(int, struct stat64*));
  return real(fd, info);
}

PELORIN_EXPORT int fstatat(int dirfd, const char* path, struct stat* info, int flags) noexcept {
  if (StatsNode(dirfd, path, flags)) return StatNode(info);
  PELORIN_NEXT(fstatat, int(int, const char*, struct stat*, int));
  return real(dirfd, path, info, flags);
}

PELORIN_EXPORT int fstatat64(int dirfd, const char* path, struct stat64* info, int flags) noexcept {
  if (StatsNode(dirfd, path, flags)) return StatNode(info);
  PELORIN_NEXT(fstatat64, int(int, const char*, struct stat64*, int));
  return real(dirfd, path, info, flags);
}

PELORIN_EXPORT int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* info) noexcept {
  // Newer kernels take a null path with AT_EMPTY_PATH as the empty one.
  const bool ofDescriptor = (flags & AT_EMPTY_PATH) != 0 && (NoPath(path) || EmptyPath(path));
  if (IsNodeAt(dirfd, path) || (ofDescriptor && node::IsEmulated(dirfd))) return StatxNode(info);
  PELORIN_NEXT(statx, int(int, const char*, int, unsigned, struct statx*));
  return real(dirfd, path, flags, mask, info);
}

// The versioned forms that programs built against older C libraries call (cdparanoia does).
PELORIN_EXPORT int __xstat(int version, const char* path, struct stat* info) {
  if (node::IsNode(path)) return StatNode(info);
  PELORIN_NEXT(__xstat, int(int, const char*, struct stat*));
  return real(version, path, info);
}

PELORIN_EXPORT int __xstat64(int version, const char* path, struct stat64* info) {
  if (node::IsNode(path)) return StatNode(info);
  PELORIN_NEXT(__xstat64, int(int, const char*, struct stat64*));
  return real(version, path, info);
}

PELORIN_EXPORT int __lxstat(int version, const char* path, struct stat* info) {
  if (node::IsNode(path)) return StatNode(info);
  PELORIN_NEXT(__lxstat, int(int, const char*, struct stat*));
  return real(version, path, info);
}

PELORIN_EXPORT int __lxstat64(int version, const char* path, struct stat64* info) {
  if (node::IsNode(path)) return StatNode(info);
  PELORIN_NEXT(__lxstat64, int(int, const char*, struct stat64*));
  return real(version, path, info);
}

PELORIN_EXPORT int __fxstat(int version, int fd, struct stat* info) {
  if (node::IsEmulated(fd)) return StatNode(info);
  PELORIN_NEXT(__fxstat, int(int, int, struct stat*));
  return real(version, fd, info);
}

PELORIN_EXPORT int __fxstat64(int version, int fd, struct stat64* info) {
  if (node::IsEmulated(fd)) return StatNode(info);
  PELORIN_NEXT(__fxstat64, int(int, int, struct stat64*));
  return real(version, fd, info);
}

PELORIN_EXPORT int access(const char* path, int mode) noexcept {
  if (node::IsNode(path)) return 0;  // the node is the user's to read and write
  PELORIN_NEXT(access, int(const char*, int));
  return real(path, mode);
}

PELORIN_EXPORT int faccessat(int dirfd, const char* path, int mode, int flags) noexcept {
  if (IsNodeAt(dirfd, path)) return 0;
  PELORIN_NEXT(faccessat, int(int, const char*, int, int));
  return real(dirfd, path, mode, flags);
}

PELORIN_EXPORT ssize_t getxattr(const char* path, const char* name, void* value, size_t size) noexcept {
  if (node::IsNode(path)) return NoAttribute();
  PELORIN_NEXT(getxattr, ssize_t(const char*, const char*, void*, size_t));
  return real(path, name, value, size);
}

PELORIN_EXPORT ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) noexcept {
  if (node::IsNode(path)) return NoAttribute();
  PELORIN_NEXT(lgetxattr, ssize_t(const char*, const char*, void*, size_t));
  return real(path, name, value, size);
}

PELORIN_EXPORT ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) noexcept {
  if (node::IsEmulated(fd)) return NoAttribute();
  PELORIN_NEXT(fgetxattr, ssize_t(int, const char*, void*, size_t));
  return real(fd, name, value, size);
}

PELORIN_EXPORT ssize_t listxattr(const char* path, char* list, size_t size) noexcept {
  if (node::IsNode(path)) return 0;
  PELORIN_NEXT(listxattr, ssize_t(const char*, char*, size_t));
  return real(path, list, size);
}

PELORIN_EXPORT ssize_t llistxattr(const char* path, char* list, size_t size) noexcept {
  if (node::IsNode(path)) return 0;
  PELORIN_NEXT(llistxattr, ssize_t(const char*, char*, size_t));
  return real(path, list, size);
}

PELORIN_EXPORT ssize_t flistxattr(int fd, char* list, size_t size) noexcept {
  if (node::IsEmulated(fd)) return 0;
  PELORIN_NEXT(flistxattr, ssize_t(int, char*, size_t));
  return real(fd, list, size);
}

PELORIN_EXPORT ssize_t readlink(const char* path, char* buffer, size_t size) noexcept {
  if (node::IsNode(path)) {
    errno = EINVAL;  // the node is no symbolic link
    return -1;
  }
  PELORIN_NEXT(readlink, ssize_t(const char*, char*, size_t));
  return real(path, buffer, size);
}

PELORIN_EXPORT char* realpath(const char* path, char* resolved) noexcept {
  if (node::IsNode(path)) {
    if (resolved == nullptr) return ::strdup(path);
    std::strcpy(resolved, path);  // the node's path is shorter than PATH_MAX, as Configure checked
    return resolved;
  }
  PELORIN_NEXT_OR(realpath, char*(const char*, char*), nullptr);
  return real(path, resolved);
}

}  // extern "C"

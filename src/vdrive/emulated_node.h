// The one node a process's preload library emulates, and the descriptors open on it. The
// descriptors are real ones (anonymous memory files) so that close, dup, poll and fork keep
// working in the program; a table marks which of them stand for the node.
//
// A mark names the memory file behind its descriptor, and a marked descriptor counts as the
// node only while it still refers to that file. So a number the C library gives back behind the
// library's back (stdio's own close, a raw system call, a child that shares our memory but has
// descriptors of its own) is an ordinary file again as soon as something else takes it.
#pragma once

#include "vdrive/cdrom_ioctls.h"

namespace pelorin::vdrive::node {

// Reads the environment once, at load time; allocates nothing.
void Configure();
// Whether the path names the emulated node (always false before Configure and without a node).
bool IsNode(const char* path);
const char* Path();

// A descriptor for the node, built on the first open, or -1 with errno set: ENXIO when the
// drive cannot be built (the reason goes to stderr once), EEXIST for O_CREAT|O_EXCL (the node
// exists), EMFILE past the table. The descriptor's access mode and O_APPEND, O_NONBLOCK and
// O_CLOEXEC follow `flags`, as F_GETFL and F_GETFD show them.
int Open(int flags);
// Whether `fd` is a descriptor of the node: marked, and still the file it was marked for.
bool IsEmulated(int fd);

// `copy` now refers to what `fd` refers to (dup and its kind): the node when `fd` is.
void CopyMark(int fd, int copy);
// The descriptors are about to be given back (in the caller's table: a number that is no
// longer the node there keeps a mark it may still be for another table).
void Unmark(int fd);
void UnmarkRange(unsigned first, unsigned last);
// `fd` may have been given back or replaced inside the C library (freopen): unmarked unless it
// still is the node.
void UnmarkIfGone(int fd);

IoctlResult Ioctl(unsigned long request, void* arg);
// Names an ioctl the node does not answer, when tracing.
void Trace(const char* what, unsigned long request);

// Appends the report line when the environment asks for one.
void WriteReport();

}  // namespace pelorin::vdrive::node

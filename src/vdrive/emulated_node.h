// The one node a process's preload library emulates, and the descriptors open on it. The
// descriptors are real ones (anonymous memory files) so that close, dup, poll and fork keep
// working in the program; the table only marks which of them stand for the node.
#pragma once

#include "vdrive/cdrom_ioctls.h"

namespace pelorin::vdrive::node {

// Reads the environment once, at load time; allocates nothing.
void Configure();
// Whether the path names the emulated node (always false before Configure and without a node).
bool IsNode(const char* path);
const char* Path();

// A descriptor for the node, built on the first open, or -1 with errno set: ENXIO when the
// drive cannot be built (the reason goes to stderr once), EMFILE past the table.
int Open(int flags);
bool IsEmulated(int fd);
// Marks `copy` as another descriptor of the node (dup), or clears it (closed, reused).
void Mark(int fd, bool emulated);

IoctlResult Ioctl(unsigned long request, void* arg);
// Names an ioctl the node does not answer, when tracing.
void Trace(const char* what, unsigned long request);

// Appends the report line when the environment asks for one.
void WriteReport();

}  // namespace pelorin::vdrive::node

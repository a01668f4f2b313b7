// What stat(2) says of the emulated node. Programs look at it before they open a CD device: a
// block device (cdparanoia and libcdio insist on a block or character device, cdparanoia on
// the SCSI CD-ROM major number 11 as well), minor number from the node's name (sr1 is 11:1),
// owned by the user who runs the program and open to them, whether or not the node exists.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>

namespace pelorin::vdrive {

inline constexpr unsigned kScsiCdromMajor = 11;

// The number the node's name ends in, 0 when it ends in none.
unsigned NodeMinor(const char* node);

template <typename Stat>
void FillNodeStat(const char* node, Stat& info) {
  std::memset(&info, 0, sizeof info);
  info.st_mode = S_IFBLK | 0660;
  info.st_nlink = 1;
  info.st_uid = ::getuid();
  info.st_gid = ::getgid();
  info.st_rdev = makedev(kScsiCdromMajor, NodeMinor(node));
  info.st_dev = makedev(0, 5);  // devtmpfs, where the system keeps its device nodes
  info.st_ino = 0x7E1D0000u + NodeMinor(node);
  info.st_blksize = 2048;
}

}  // namespace pelorin::vdrive

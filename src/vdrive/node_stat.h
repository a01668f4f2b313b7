// What stat(2) says of the emulated node. Programs look at it before they open a CD device: a
// block device (cdparanoia and libcdio insist on a block or character device, cdparanoia on
// the SCSI CD-ROM major number 11 as well), minor number from the node's name (sr1 is 11:1),
// owned by the user who runs the program and open to them, whether or not the node exists.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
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

// The same, as statx(2) says it (coreutils' stat and ls ask this way).
inline void FillNodeStatx(const char* node, struct statx& info) {
  struct stat plain {};
  FillNodeStat(node, plain);
  std::memset(&info, 0, sizeof info);
  info.stx_mask = STATX_BASIC_STATS;
  info.stx_blksize = static_cast<std::uint32_t>(plain.st_blksize);
  info.stx_nlink = static_cast<std::uint32_t>(plain.st_nlink);
  info.stx_uid = plain.st_uid;
  info.stx_gid = plain.st_gid;
  info.stx_mode = static_cast<std::uint16_t>(plain.st_mode);
  info.stx_ino = plain.st_ino;
  info.stx_rdev_major = major(plain.st_rdev);
  info.stx_rdev_minor = minor(plain.st_rdev);
  info.stx_dev_major = major(plain.st_dev);
  info.stx_dev_minor = minor(plain.st_dev);
}

}  // namespace pelorin::vdrive

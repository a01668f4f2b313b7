// Run under the preload library with the node set to a path that does not exist: checks that
// only that node is emulated, by every call that opens or describes it, that descriptors keep
// working as the program moves them around, and that threads may use the node and other files
// at once. Prints one line per failed check.
// Exit status 0: all held; 1: something did not.
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each check passes through one reporter that prints a line on failure and adds to this counter,
// which main turns into the exit status. Main first establishes that the node answers as an
// emulated drive, then tries the stream, statx and plain descriptor calls on it, with ordinary
// files beside it as controls. The later steps depend on order: descriptors are closed and their
// numbers reused on purpose, and the threads start only after reference frames were read. The
// counter is atomic because those threads report too.
std::atomic<int> failures{0};

// The errno printed belongs to the failure only if the condition ended in a failing call;
// successful calls do not reset it, so otherwise it is left over.
void Check(bool held, const char* what) {
  if (held) return;
  std::printf("FAIL %s (errno %d)\n", what, errno);
  failures.fetch_add(1);
}

// Reads one raw audio frame, so the buffer must hold CD_FRAMESIZE_RAW bytes. On false, errno is
// the one ioctl set.
bool ReadsFrame(int fd, int lba, unsigned char* frame) {
  cdrom_read_audio request{};
  request.addr_format = CDROM_LBA;
  request.addr.lba = lba;
  request.nframes = 1;
  request.buf = frame;
  return ioctl(fd, CDROMREADAUDIO, &request) == 0;
}

// fopen's mode string becomes the descriptor's flags as the C library gives them to open.
struct StreamMode {
  const char* mode;
  int status;  // O_ACCMODE and O_APPEND as F_GETFL says them
  bool closeOnExec;
};
// "+" gives O_RDWR and "e" close-on-exec, so "rb+e" expects both. "b", "m" and ",ccs=" change
// nothing in the flags, so those rows expect the same as plain "r".
constexpr StreamMode kStreamModes[] = {
    {"r", O_RDONLY, false},           {"rb", O_RDONLY, false},          {"r+", O_RDWR, false},
    {"w", O_WRONLY, false},           {"w+b", O_RDWR, false},           {"a", O_WRONLY | O_APPEND, false},
    {"a+", O_RDWR | O_APPEND, false}, {"re", O_RDONLY, true},           {"rb+e", O_RDWR, true},
    {"r,ccs=UTF-8", O_RDONLY, false}, {"rm", O_RDONLY, false},
};

void StreamsOfTheNode(const char* node, int tracks) {
  for (const StreamMode& c : kStreamModes) {
    // The two names are separate symbols to the dynamic linker, so a library that replaces one has
    // not thereby replaced the other.
    for (FILE* (*opener)(const char*, const char*) : {&fopen, &fopen64}) {
      const std::string what = std::string(opener == &fopen ? "fopen" : "fopen64") + " \"" + c.mode + "\"";
      FILE* stream = opener(node, c.mode);
      Check(stream != nullptr, (what + " opens the node").c_str());
      if (stream == nullptr) continue;
      const int fd = fileno(stream);
      cdrom_tochdr header{};
      Check(ioctl(fd, CDROMREADTOCHDR, &header) == 0 && header.cdth_trk1 == tracks, (what + ": its descriptor is the node").c_str());
      // F_GETFL may report further flags, so only the access mode and O_APPEND are compared: "a+"
      // must give O_RDWR | O_APPEND.
      Check((fcntl(fd, F_GETFL) & (O_ACCMODE | O_APPEND)) == c.status, (what + ": access mode and O_APPEND").c_str());
      Check(((fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0) == c.closeOnExec, (what + ": close-on-exec").c_str());
      Check(fclose(stream) == 0, (what + ": fclose").c_str());
    }
  }
  // Cleared so that an EEXIST left by an earlier call cannot satisfy the check.
  errno = 0;
  Check(fopen(node, "wx") == nullptr && errno == EEXIST, "fopen \"wx\" says the node exists");
  errno = 0;
  Check(fopen(node, "q") == nullptr && errno == EINVAL, "fopen with a mode it does not know fails with EINVAL");
  FILE* other = fopen("/dev/null", "r");
  Check(other != nullptr && ioctl(fileno(other), CDROMREADTOCHDR, nullptr) == -1 && errno == ENOTTY,
        "fopen of another file stays the system's");
  if (other != nullptr) fclose(other);
  errno = 0;
  Check(fopen("/definitely/not/here", "r") == nullptr && errno == ENOENT, "fopen of a missing file stays missing");
}

// statx, as coreutils asks: the node by path and by descriptor, everything else the system's.
void StatxOfTheNode(const char* node) {
  // The reference for the inode and device numbers that statx must repeat.
  struct stat plain {};
  stat(node, &plain);
  struct statx info {};
  // stx_mask tells which fields were filled in, so type, mode and inode must be claimed as well as
  // right. statx gives the device in two halves, hence major() and minor() on stat's single
  // number.
  Check(statx(AT_FDCWD, node, 0, STATX_BASIC_STATS, &info) == 0 && S_ISBLK(info.stx_mode) && info.stx_rdev_major == 11 &&
            info.stx_rdev_minor == 7 && (info.stx_mode & 07777) == 0660 && info.stx_uid == getuid() &&
            (info.stx_mask & (STATX_TYPE | STATX_MODE | STATX_INO)) == (STATX_TYPE | STATX_MODE | STATX_INO) &&
            info.stx_ino == plain.st_ino && info.stx_dev_major == major(plain.st_dev) && info.stx_dev_minor == minor(plain.st_dev),
        "statx shows the node as stat does: a SCSI CD-ROM block device 11:7");
  const int fd = open(node, O_RDONLY | O_NONBLOCK);
  // Cleared so that the answer by path cannot pass for the answer by descriptor.
  info = {};
  Check(statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &info) == 0 && S_ISBLK(info.stx_mode) && info.stx_rdev_minor == 7,
        "statx with AT_EMPTY_PATH of the node's descriptor shows the block device");
  close(fd);
  const int null = open("/dev/null", O_RDONLY);
  info = {};
  Check(statx(null, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &info) == 0 && S_ISCHR(info.stx_mode) && info.stx_rdev_major == 1,
        "statx of another descriptor stays the system's");
  close(null);
  Check(statx(AT_FDCWD, "/dev/null", 0, STATX_BASIC_STATS, &info) == 0 && S_ISCHR(info.stx_mode) && info.stx_rdev_major == 1,
        "statx of another path stays the system's");
  errno = 0;
  Check(statx(AT_FDCWD, "/definitely/not/here", 0, STATX_BASIC_STATS, &info) == -1 && errno == ENOENT,
        "statx of a missing file stays missing");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const char* node = argv[1];
  const int tracks = std::atoi(argv[2]);

  struct stat info {};
  Check(stat(node, &info) == 0 && S_ISBLK(info.st_mode) && major(info.st_rdev) == 11 && minor(info.st_rdev) == 7,
        "stat shows a SCSI CD-ROM block device 11:7");
  Check(access(node, R_OK | W_OK) == 0, "access lets the user read and write the node");
  const int fd = open(node, O_RDONLY | O_NONBLOCK);
  Check(fd >= 0, "the node opens");
  Check(fstat(fd, &info) == 0 && S_ISBLK(info.st_mode), "fstat of the node's descriptor shows the block device");
  cdrom_tochdr header{};
  // With "3" as the argument, the first track must be 1 and the last 3. The result is kept because
  // the stream checks run only on an emulated node.
  const bool emulated = ioctl(fd, CDROMREADTOCHDR, &header) == 0 && header.cdth_trk0 == 1 && header.cdth_trk1 == tracks;
  Check(emulated, "the table of contents comes from the virtual drive");

  // fopen "w" and "a" create the file where nothing emulates the node.
  if (emulated) StreamsOfTheNode(node, tracks);
  // Needs no such guard, as it opens the node without O_CREAT.
  StatxOfTheNode(node);

  // Everything else is the system's.
  const int null = open("/dev/null", O_RDWR);
  Check(fstat(null, &info) == 0 && S_ISCHR(info.st_mode) && major(info.st_rdev) == 1, "/dev/null stays itself");
  errno = 0;
  // The same request succeeded on the node, so the descriptor must decide who answers, not the
  // request code.
  Check(ioctl(null, CDROMREADTOCHDR, &header) == -1 && errno == ENOTTY, "an ioctl on another file reaches the system");
  int pipes[2];
  Check(pipe(pipes) == 0, "pipe");
  Check(write(pipes[1], "abc", 3) == 3, "write to a pipe");
  int pending = 0;
  Check(ioctl(pipes[0], FIONREAD, &pending) == 0 && pending == 3, "FIONREAD on a pipe is the system's answer");
  Check(stat("/definitely/not/here", &info) == -1 && errno == ENOENT, "a missing file stays missing");

  // A copy of the descriptor is the node too, and outlives the original.
  const int copy = dup(fd);
  // Takes the lowest free number from 100 up, a second way to copy besides dup.
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, 100);
  // Closed before the copies are used, so that they have to work without it.
  Check(close(fd) == 0, "close the original");
  Check(ioctl(copy, CDROMREADTOCHDR, &header) == 0, "dup gives another descriptor of the node");
  Check(ioctl(high, CDROM_DRIVE_STATUS, CDSL_CURRENT) == CDS_DISC_OK, "F_DUPFD gives another descriptor of the node");
  close(high);
  Check(close(copy) == 0, "close the copy");
  errno = 0;
  Check(ioctl(copy, CDROMREADTOCHDR, &header) == -1 && errno == EBADF, "a closed descriptor is no longer the node");
  // open takes the lowest free number, normally the one fd gave up above, so a leftover record of
  // the node would show here.
  const int reused = open("/dev/null", O_RDONLY);
  Check(fstat(reused, &info) == 0 && S_ISCHR(info.st_mode), "a number given back is an ordinary file when reused");
  close(reused);

  // Threads reading the node while others open and close other files, and the node.
  const int shared = open(node, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  std::vector<std::vector<unsigned char>> first(8, std::vector<unsigned char>(CD_FRAMESIZE_RAW));
  // Read before any thread starts, frames 0, 10 and so on to 70, as the bytes to compare with
  // later.
  for (int t = 0; t < 8; ++t) Check(ReadsFrame(shared, 10 * t, first[t].data()), "a first read of each frame");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it; the rest is shared by reference
    // and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      unsigned char frame[CD_FRAMESIZE_RAW];
      cdrom_tochdr mine{};
      for (int i = 0; i < 100; ++i) {
        // Threads 0, 2, 4 and 6 read through the shared descriptor, while the odd ones open and
        // close the node and /dev/null in turn, so numbers keep passing between the node and an
        // ordinary file.
        if (t % 2 == 0) {
          Check(ReadsFrame(shared, 10 * t, frame) && std::memcmp(frame, first[t].data(), sizeof frame) == 0,
                "a read in a thread gives the frame's bytes");
        } else {
          const int own = open(node, O_RDONLY | O_NONBLOCK);
          Check(ioctl(own, CDROMREADTOCHDR, &mine) == 0, "a thread's own descriptor of the node");
          close(own);
          const int other = open("/dev/null", O_RDONLY);
          Check(ioctl(other, CDROMREADTOCHDR, &mine) == -1 && errno == ENOTTY, "a thread's other file stays the system's");
          close(other);
        }
      }
    });
  }
  // Joined before the shared descriptor is closed and the failures are counted, since the threads
  // use both.
  for (auto& thread : threads) thread.join();
  close(shared);
  std::printf("%d failed\n", failures.load());
  return failures.load() == 0 ? 0 : 1;
}

// Run under the preload library with the node set to a path that does not exist: gives a
// descriptor of the node back, or replaces it, in every way the C library offers and some it
// does not (the bare system calls), and checks that the number is then an ordinary file; and
// that children, threads with a descriptor table of their own and exec see what the system says.
// FILE is a regular file that holds "ordinary\n". Prints one line per failed check.
// Exit status 0: all held; 1: something did not.
//
//   descriptor_probe NODE FILE
//   descriptor_probe --after-exec NODE FILE KEPT CLOSED FAILED   (run by the probe itself)
#include <fcntl.h>
#include <linux/cdrom.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace {

int failures = 0;

void Check(bool held, const std::string& what) {
  if (held) return;
  std::printf("FAIL %s (errno %d)\n", what.c_str(), errno);
  std::fflush(stdout);
  ++failures;
}

bool IsTheNode(int fd) { return ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT) == CDS_DISC_OK; }

// What a program that opened an ordinary file on the number sees: the file's bytes, a regular
// file, and an ioctl the system answers.
bool IsOrdinary(int fd) {
  char bytes[16] = {};
  struct stat info {};
  errno = 0;
  const bool answered = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT) == -1 && errno == ENOTTY;
  return pread(fd, bytes, sizeof bytes, 0) == 9 && std::strcmp(bytes, "ordinary\n") == 0 && fstat(fd, &info) == 0 &&
         S_ISREG(info.st_mode) && answered;
}

int Open(const char* path) { return open(path, O_RDONLY | O_NONBLOCK); }

struct GivenBack {
  const char* how;
  // Gives `fd`, a descriptor of the node, back or replaces it, and returns what now holds the
  // number: a stream to fclose, or nothing (the probe closes the number).
  FILE* (*giveBack)(int fd, const char* file);
};

FILE* ReopenOn(int fd, const char* file) {
  const int opened = open(file, O_RDONLY);
  Check(opened == fd, "the ordinary file takes the number given back");
  return nullptr;
}

const GivenBack kWays[] = {
    {"close", [](int fd, const char* file) { close(fd); return ReopenOn(fd, file); }},
    {"close_range of the one descriptor", [](int fd, const char* file) { close_range(fd, fd, 0); return ReopenOn(fd, file); }},
    {"close_range to the last number", [](int fd, const char* file) { close_range(fd, ~0u, 0); return ReopenOn(fd, file); }},
    {"closefrom", [](int fd, const char* file) { closefrom(fd); return ReopenOn(fd, file); }},
    {"fclose of an fdopen stream", [](int fd, const char* file) { fclose(fdopen(fd, "r")); return ReopenOn(fd, file); }},
    {"the close system call", [](int fd, const char* file) { syscall(SYS_close, fd); return ReopenOn(fd, file); }},
    {"the close_range system call", [](int fd, const char* file) { syscall(SYS_close_range, fd, fd, 0); return ReopenOn(fd, file); }},
    {"dup2 of an ordinary file onto it", [](int fd, const char* file) {
       const int other = open(file, O_RDONLY);
       dup2(other, fd);
       close(other);
       return static_cast<FILE*>(nullptr);
     }},
    {"dup3 of an ordinary file onto it", [](int fd, const char* file) {
       const int other = open(file, O_RDONLY);
       dup3(other, fd, O_CLOEXEC);
       close(other);
       return static_cast<FILE*>(nullptr);
     }},
    {"freopen of its stream onto an ordinary file", [](int fd, const char* file) {
       FILE* stream = freopen(file, "r", fdopen(fd, "r"));
       Check(stream != nullptr && fileno(stream) == fd, "freopen keeps the stream's number");
       return stream;
     }},
};

void GiveBackEveryWay(const char* node, const char* file) {
  for (const GivenBack& way : kWays) {
    const int fd = Open(node);
    Check(IsTheNode(fd), std::string(way.how) + ": the node opens");
    FILE* stream = way.giveBack(fd, file);
    Check(IsOrdinary(fd), std::string(way.how) + ": the number is an ordinary file afterwards");
    if (stream != nullptr) {
      fclose(stream);
    } else {
      close(fd);
    }
  }
  // A stream fopen'ed on the node gives its descriptor back with fclose.
  FILE* stream = fopen(node, "r");
  const int fd = stream != nullptr ? fileno(stream) : -1;
  Check(IsTheNode(fd), "fclose of an fopen'ed node: the node opens");
  if (stream == nullptr) return;
  fclose(stream);
  ReopenOn(fd, file);
  Check(IsOrdinary(fd), "fclose of an fopen'ed node: the number is an ordinary file afterwards");
  close(fd);
}

// A child's descriptors are copies: what it gives back is its own, and the parent's stay the node.
void Children(const char* node, const char* file) {
  const int fd = Open(node);
  const pid_t forked = fork();
  if (forked == 0) {
    const bool inherited = IsTheNode(fd);
    close(fd);
    const int reopened = open(file, O_RDONLY);
    _exit(inherited && reopened == fd && IsOrdinary(fd) ? 0 : 1);
  }
  int status = -1;
  waitpid(forked, &status, 0);
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "a forked child has the node, and its numbers given back are ordinary");
  Check(IsTheNode(fd), "after a forked child gave it back, the parent's descriptor is the node");

  // vfork shares our memory, not our descriptors; Python's subprocess closes everything this way.
  const pid_t vforked = vfork();
  if (vforked == 0) {
    close(fd);
    close_range(3, ~0u, 0);
    closefrom(3);
    _exit(0);
  }
  waitpid(vforked, &status, 0);
  Check(IsTheNode(fd), "after a vfork child closed everything, the parent's descriptor is the node");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 0);
  posix_spawn_file_actions_addclose(&actions, fd);
  char program[] = "/bin/true";
  char* args[] = {program, nullptr};
  pid_t spawned = -1;
  Check(posix_spawn(&spawned, program, &actions, nullptr, args, environ) == 0, "posix_spawn starts /bin/true");
  posix_spawn_file_actions_destroy(&actions);
  waitpid(spawned, &status, 0);
  Check(IsTheNode(fd), "after posix_spawn's file actions closed it in the child, the parent's descriptor is the node");

  // A thread that unshares its descriptor table gives back only its own copy.
  bool threadSaw = false;
  std::thread unsharing([&] {
    close_range(fd, fd, CLOSE_RANGE_UNSHARE);
    const int reopened = open(file, O_RDONLY);
    threadSaw = reopened == fd && IsOrdinary(fd);
    close(reopened);
  });
  unsharing.join();
  Check(threadSaw, "close_range with CLOSE_RANGE_UNSHARE: the thread's number is an ordinary file afterwards");
  Check(IsTheNode(fd), "close_range with CLOSE_RANGE_UNSHARE: the other threads' descriptor is the node");
  close(fd);
}

// CLOSE_RANGE_CLOEXEC closes at exec: the node until then, and a free number after.
[[noreturn]] void ExecWithCloseOnExec(const char* self, const char* node, const char* file) {
  const int kept = Open(node);
  const int closed = Open(node);
  Check(close_range(closed, closed, CLOSE_RANGE_CLOEXEC) == 0, "close_range with CLOSE_RANGE_CLOEXEC");
  Check(IsTheNode(closed) && (fcntl(closed, F_GETFD) & FD_CLOEXEC) != 0,
        "CLOSE_RANGE_CLOEXEC: the node until exec, marked close-on-exec");
  std::fflush(stdout);
  const std::string keptText = std::to_string(kept);
  const std::string closedText = std::to_string(closed);
  const std::string failedText = std::to_string(failures);
  execl(self, self, "--after-exec", node, file, keptText.c_str(), closedText.c_str(), failedText.c_str(),
        static_cast<char*>(nullptr));
  std::printf("FAIL exec (errno %d)\n", errno);
  std::exit(1);
}

void AfterExec(const char* node, const char* file, int kept, int closed) {
  Check(fcntl(closed, F_GETFD) == -1 && errno == EBADF, "CLOSE_RANGE_CLOEXEC: closed by exec");
  errno = 0;
  Check(ioctl(kept, CDROM_DRIVE_STATUS, CDSL_CURRENT) == -1 && errno == ENOTTY,
        "a descriptor inherited across exec is no longer the node");
  const int reopened = open(file, O_RDONLY);
  Check(reopened == closed && IsOrdinary(reopened), "after exec, the number closed by it is an ordinary file");
  const int fd = Open(node);
  Check(IsTheNode(fd), "after exec, the node opens anew");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--after-exec") == 0) {
    failures = std::atoi(argv[6]);
    AfterExec(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  } else if (argc == 3) {
    GiveBackEveryWay(argv[1], argv[2]);
    Children(argv[1], argv[2]);
    ExecWithCloseOnExec(argv[0], argv[1], argv[2]);
  } else {
    return 2;
  }
  std::printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}

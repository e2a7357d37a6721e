// Starts a program the way the hostile-terminal tests need it, then becomes
// it (exec, so its process id, terminal and signals stay the program's):
//
//   hostile_launch [--dir D] [--unprivileged] [--file-limit BYTES]
//                  [--no-signal-keys] [--stdin PATH] -- PROGRAM ARGS...
//
// --dir           the working directory
// --unprivileged  as root, become nobody first, so that a read-only
//                 directory stops the program as it stops any user
// --file-limit    no file may grow past BYTES (a full disk for a regular
//                 file); SIGXFSZ is left at its default action, which ends
//                 a program that does not ignore it
// --no-signal-keys  the terminal's Ctrl-C, Ctrl-\ and Ctrl-Z bytes are
//                 plain input, so every byte a test sends reaches the program
// --stdin         standard input from this file (a named pipe), standard
//                 output staying the terminal
//
// Any failure before the exec ends with status 125 and a message.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "hostile_launch: %s: %s\n", what, std::strerror(errno));
  _exit(125);
}

void becomeNobody() {
  if (geteuid() != 0) return;
  uid_t uid = 65534;
  gid_t gid = 65534;
  if (const struct passwd* nobody = getpwnam("nobody")) uid = nobody->pw_uid, gid = nobody->pw_gid;
  if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) fail("dropping privileges");
}

void limitFileSize(const char* bytes) {
  struct rlimit limit {};
  limit.rlim_cur = limit.rlim_max = std::strtoull(bytes, nullptr, 10);
  signal(SIGXFSZ, SIG_DFL);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) fail("file size limit");
}

void disableSignalKeys() {
  struct termios mode {};
  if (tcgetattr(0, &mode) != 0) fail("terminal mode");
  mode.c_cc[VINTR] = mode.c_cc[VQUIT] = mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  if (tcsetattr(0, TCSANOW, &mode) != 0) fail("terminal mode");
}

void inputFrom(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0 || dup2(fd, 0) < 0) fail(path);
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const char* option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (std::strcmp(option, "--dir") == 0) {
      if (chdir(value) != 0) fail(value);
      ++i;
    } else if (std::strcmp(option, "--unprivileged") == 0) {
      becomeNobody();
    } else if (std::strcmp(option, "--file-limit") == 0) {
      limitFileSize(value);
      ++i;
    } else if (std::strcmp(option, "--no-signal-keys") == 0) {
      disableSignalKeys();
    } else if (std::strcmp(option, "--stdin") == 0) {
      inputFrom(value);
      ++i;
    } else {
      errno = EINVAL;
      fail(option);
    }
  }
  if (i + 1 >= argc) {
    errno = EINVAL;
    fail("no program after --");
  }
  execv(argv[i + 1], argv + i + 1);
  fail(argv[i + 1]);
}

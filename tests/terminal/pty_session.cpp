#include "tests/terminal/pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

extern char** environ;

namespace {

// The test's environment with each override: "NAME=value" sets, "NAME"
// alone removes.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& o : overrides) {
      std::string name = o.substr(0, o.find('=')) + "=";
      if (entry.compare(0, name.size(), name) == 0) replaced = true;
    }
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& o : overrides)
    if (o.find('=') != std::string::npos) env.push_back(o);
  return env;
}

// The strings as exec takes them, ended by a null pointer.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

bool readFully(int fd, void* data, std::size_t size, int timeoutMs) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    struct pollfd in {fd, POLLIN, 0};
    if (poll(&in, 1, timeoutMs) <= 0) return false;
    ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The leader: a session of its own on the terminal (or, not controlling,
// a session without one), the program in the foreground group, then the
// program's end reported. Runs in the child of fork, so it calls only what
// is safe there and ends with _exit.
[[noreturn]] void lead(int slave, int report, char* const* argv, char* const* envp, bool controlling) {
  setsid();
  if (controlling) ioctl(slave, TIOCSCTTY, 0);
  int go[2];
  if (pipe(go) != 0) _exit(120);
  pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    char b;
    if (read(go[0], &b, 1) != 1) _exit(121);
    struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    dup2(slave, 0);
    dup2(slave, 1);
    close(slave);
    close(report);
    execve(argv[0], argv, envp);
    _exit(127);
  }
  setpgid(program, program);
  if (controlling) tcsetpgrp(slave, program);
  signal(SIGHUP, SIG_IGN);  // the leader outlives a hang-up; the program meets it as end of input
  if (write(go[1], "g", 1) != 1) _exit(122);
  if (write(report, &program, sizeof program) != sizeof program) _exit(123);
  int status = 0;
  struct rusage usage {};
  while (wait4(program, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  long long cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
                    (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
  if (write(report, &status, sizeof status) != sizeof status) _exit(124);
  if (write(report, &cpuMs, sizeof cpuMs) != sizeof cpuMs) _exit(124);
  _exit(0);
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int rows,
                       int columns, bool controlling)
    : emulator_(rows, columns) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  tcgetattr(slave_, &start_);
  int report[2];
  if (pipe(report) != 0) return;

  std::vector<std::string> env = mergedEnvironment(environment);
  std::vector<char*> argp = pointers(argv), envp = pointers(env);

  leader_ = fork();
  if (leader_ == 0) {
    close(master_);
    close(report[0]);
    lead(slave_, report[1], argp.data(), envp.data(), controlling);
  }
  close(report[1]);
  report_ = report[0];
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (!readFully(report_, &program_, sizeof program_, 10000)) program_ = -1;
}

PtySession::~PtySession() {
  if (!ending_.ended && program_ > 0) {
    kill(program_, SIGKILL);
    waitForEnd(5000);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (report_ >= 0) close(report_);
  if (leader_ > 0) waitForChild(leader_, -1);
}

std::string readWithin(int fd, int timeoutMs) {
  if (fd < 0) {
    if (timeoutMs > 0) usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return {};
  }
  struct pollfd in {fd, POLLIN, 0};
  if (poll(&in, 1, timeoutMs) <= 0) return {};
  char buffer[65536];
  ssize_t n = read(fd, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

void PtySession::pump(int timeoutMs) {
  std::string bytes = readWithin(master_, timeoutMs);
  if (bytes.empty()) return;
  output_ += bytes;
  emulator_.feed(bytes);
}

bool PtySession::waitFor(const std::function<bool()>& condition, int timeoutMs) {
  long long deadline = nowMs() + timeoutMs;
  for (;;) {
    if (condition()) return true;
    long long left = deadline - nowMs();
    if (left <= 0) return false;
    pump(static_cast<int>(left < 50 ? left : 50));
  }
}

std::size_t PtySession::send(const std::string& bytes) {
  std::size_t sent = 0;
  long long giveUp = nowMs() + 10000;
  while (master_ >= 0 && sent < bytes.size() && nowMs() < giveUp) {
    struct pollfd fds[2] = {{master_, POLLOUT | POLLIN, 0}, {report_, POLLIN, 0}};
    if (poll(fds, 2, 50) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) pump(0);
    if (fds[1].revents & (POLLIN | POLLHUP)) break;  // the program ended
    if (!(fds[0].revents & POLLOUT)) continue;
    ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      giveUp = nowMs() + 10000;
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      std::perror("write to terminal");
      break;
    }
  }
  return sent;
}

std::size_t PtySession::sendWithoutReading(const std::string& bytes) {
  if (master_ < 0) return 0;
  ssize_t n = write(master_, bytes.data(), bytes.size());
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void PtySession::resize(int rows, int columns) {
  pump(0);
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  emulator_.resize(rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::hangUp() {
  close(master_);
  master_ = -1;
}

Ending PtySession::waitForEnd(int timeoutMs) {
  if (ending_.ended) return ending_;
  long long deadline = nowMs() + timeoutMs;
  while (nowMs() < deadline) {
    pump(0);
    struct pollfd in {report_, POLLIN, 0};
    if (poll(&in, 1, 20) > 0) {
      readEnding();
      break;
    }
  }
  return ending_;
}

void PtySession::readEnding() {
  int status = 0;
  if (!readFully(report_, &status, sizeof status, 1000)) return;
  // What the program wrote last may still be on its way through the
  // terminal: read until nothing more comes.
  for (std::size_t before = output_.size() + 1; before != output_.size();) {
    before = output_.size();
    pump(50);
  }
  ending_ = endingOf(status);
  readFully(report_, &ending_.cpuMs, sizeof ending_.cpuMs, 1000);  // wait4's, in the leader
}

bool PtySession::hasEnded() {
  if (ending_.ended) return true;
  struct pollfd in {report_, POLLIN, 0};
  if (poll(&in, 1, 0) > 0) readEnding();
  return ending_.ended;
}

bool PtySession::stopped() const {
  std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = all.rfind(')');
  return close != std::string::npos && close + 2 < all.size() && (all[close + 2] == 'T' || all[close + 2] == 't');
}

struct termios PtySession::mode() const {
  struct termios now {};
  tcgetattr(slave_, &now);
  return now;
}

PipeRun runOverPipes(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     const std::string& input) {
  int in[2], out[2];
  PipeRun run;
  if (pipe(in) != 0 || pipe(out) != 0) return run;
  std::vector<std::string> env = mergedEnvironment(environment);
  std::vector<char*> argp = pointers(argv), envp = pointers(env);
  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::perror("write");
  close(in[1]);
  char buffer[65536];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  run.status = shellStatus(waitForChild(child, -1));
  return run;
}

bool sameMode(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

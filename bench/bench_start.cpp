// The reader's start: from exec to the cover fully written in a
// pseudo-terminal, against cat writing the same bytes to the same
// pseudo-terminal. The bytes are what the reader sent before it waited for
// its first key, taken from a first run; each run then counts until that
// many have arrived. The two run in turns; the best run of each stands for
// it, the shared machine's noise for the slower ones. Beside it, what each
// held resident and the page faults it took by then.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

struct Run {
  double seconds = 0;
  std::size_t bytes = 0;
  long residentKiB = 0;
  long pageFaults = 0;
};

struct Pty {
  int master = -1;
  int slave = -1;
};

// One terminal for every run: 80 by 25, raw both ways, so that what
// arrives is what was written.
Pty openTerminal() {
  Pty p;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&p.master, &p.slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    std::exit(1);
  }
  return p;
}

void makeRaw(const Pty& p) {
  struct termios mode {};
  tcgetattr(p.slave, &mode);
  cfmakeraw(&mode);
  tcsetattr(p.slave, TCSANOW, &mode);
}

// What has arrived within the time; nothing more waits.
void drain(const Pty& p, int timeoutMs) {
  char buffer[4096];
  struct pollfd in {p.master, POLLIN, 0};
  while (poll(&in, 1, timeoutMs) > 0 && read(p.master, buffer, sizeof buffer) > 0) {
  }
}

// What the process holds resident at most (its high-water mark) and the
// page faults it has taken, from /proc while it runs.
void readUsage(pid_t pid, Run& run) {
  std::string base = "/proc/" + std::to_string(pid);
  if (FILE* f = std::fopen((base + "/status").c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %ld kB", &run.residentKiB) == 1) break;
    std::fclose(f);
  }
  if (FILE* f = std::fopen((base + "/stat").c_str(), "r")) {
    // pid (name) state ppid pgrp session tty tpgid flags minflt cminflt majflt
    long minor = 0, major = 0;
    if (std::fscanf(f, "%*d (%*[^)]) %*c %*d %*d %*d %*d %*d %*u %ld %*u %ld", &minor, &major) == 2)
      run.pageFaults = minor + major;
    std::fclose(f);
  }
}

// The program on the terminal's far end as standard output and error (and
// input, unless it is given), until `want` bytes arrived (or, with want 0,
// until nothing more came for a while, the bytes kept); then, if it still
// runs, its usage is read and it is killed.
Run runOnTerminal(const Pty& p, const std::vector<std::string>& argv, std::size_t want, std::string* kept,
                  int input = -1) {
  makeRaw(p);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input >= 0 ? input : p.slave, 0);
  for (int fd = 1; fd <= 2; ++fd) posix_spawn_file_actions_adddup2(&actions, p.slave, fd);
  posix_spawn_file_actions_addclose(&actions, p.master);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  Run run;
  char buffer[65536];
  auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::perror(args[0]);
    std::exit(1);
  }
  while (want == 0 || run.bytes < want) {
    struct pollfd in {p.master, POLLIN, 0};
    if (poll(&in, 1, want == 0 ? 500 : 10000) <= 0) break;
    ssize_t n = read(p.master, buffer, sizeof buffer);
    if (n <= 0) break;
    run.bytes += static_cast<std::size_t>(n);
    if (kept) kept->append(buffer, static_cast<std::size_t>(n));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  readUsage(child, run);
  killAndWait(child);
  posix_spawn_file_actions_destroy(&actions);
  drain(p, 0);
  return run;
}

}  // namespace

// The reader built with it, or another build of it named on the command line.
int main(int argc, char** argv) {
  const std::string reader = argc > 1 ? argv[1] : QUORVALIS_PATH;
  // The exact colours, told: the terminal is not asked, so the start waits
  // for no answer.
  setenv("TERM", "xterm-256color", 1);
  setenv("QUORVALIS_COLOR", "24bit", 1);
  unsetenv("COLORTERM");
  Pty terminal = openTerminal();

  std::string frame;
  runOnTerminal(terminal, {reader}, 0, &frame);
  if (frame.empty()) {
    std::printf("(the reader wrote nothing)\n");
    return 1;
  }
  TempFolder folder;
  folder.write("frame", frame);
  const std::string path = folder.file("frame");

  const int runs = 40;
  Run best, cat;
  best.seconds = cat.seconds = 1e9;
  for (int i = 0; i < runs; ++i) {
    Run r = runOnTerminal(terminal, {reader}, frame.size(), nullptr);
    Run c = runOnTerminal(terminal, {"/bin/cat", path}, frame.size(), nullptr);
    if (r.bytes < frame.size() || c.bytes < frame.size()) {
      std::printf("(a run wrote less than the first frame)\n");
      return 1;
    }
    if (r.seconds < best.seconds) best = r;
    if (c.seconds < cat.seconds) cat = c;
  }
  // cat's usage: the same bytes through a pipe, which keeps it running
  // once it has written them.
  int pipeEnds[2];
  if (pipe(pipeEnds) == 0 && write(pipeEnds[1], frame.data(), frame.size()) == static_cast<ssize_t>(frame.size())) {
    fcntl(pipeEnds[1], F_SETFD, FD_CLOEXEC);
    Run usage = runOnTerminal(terminal, {"/bin/cat"}, frame.size(), nullptr, pipeEnds[0]);
    cat.residentKiB = usage.residentKiB, cat.pageFaults = usage.pageFaults;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
  }
  std::printf("start to first frame: %.0f us (%zu bytes)\n", best.seconds * 1e6, frame.size());
  std::printf("start to first frame, cat: %.0f us\n", cat.seconds * 1e6);
  std::printf("start to first frame vs cat: %.2f x\n", best.seconds / cat.seconds);
  std::printf("resident at first frame: %.1f MiB (cat: %.1f MiB)\n", best.residentKiB / 1024.0,
              cat.residentKiB / 1024.0);
  std::printf("page faults to first frame: %ld (cat: %ld)\n", best.pageFaults, cat.pageFaults);
  return 0;
}

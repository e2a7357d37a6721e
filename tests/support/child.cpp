#include "tests/support/child.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

long long nowMs() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

Ending endingOf(int waitStatus) {
  Ending e;
  e.ended = true;
  e.exited = WIFEXITED(waitStatus);
  e.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  e.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
  return e;
}

int shellStatus(const Ending& ending) { return ending.exited ? ending.status : 128 + ending.signal; }

Ending waitForChild(pid_t pid, int timeoutMs, const std::function<void()>& meanwhile) {
  long long deadline = nowMs() + timeoutMs;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, timeoutMs < 0 && !meanwhile ? 0 : WNOHANG);
    if (done == pid) return endingOf(status);
    if (done < 0 && errno != EINTR) return Ending{};
    if (timeoutMs >= 0 && nowMs() >= deadline) return Ending{};
    if (meanwhile)
      meanwhile();
    else if (done == 0)
      usleep(10000);
  }
}

Ending killAndWait(pid_t pid, int signal) {
  kill(pid, signal);
  return waitForChild(pid, -1);
}

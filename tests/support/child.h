// Child processes for the tests and the benchmarks: the time they are
// measured in, how one ended, waiting for it (with something to do between
// looks), and killing one and waiting for it.
#pragma once
#include <sys/types.h>

#include <functional>

// CLOCK_MONOTONIC in milliseconds.
long long nowMs();

struct Ending {
  bool ended = false;
  bool exited = false;  // by exit, with status; otherwise by signal
  int status = -1;
  int signal = 0;
  long long cpuMs = -1;  // the program's user and system time, where it was measured
};

// A wait status (from waitpid or wait4) as an Ending.
Ending endingOf(int waitStatus);
// The status as a shell gives it: the exit status, or 128 and the signal.
int shellStatus(const Ending& ending);

// Waits until the child ends or the time is up (-1: for as long as it
// takes), calling meanwhile between two looks (it may read the child's
// output; null: sleep a little); not ended when the time ran out.
Ending waitForChild(pid_t pid, int timeoutMs, const std::function<void()>& meanwhile = nullptr);

// Sends the signal (SIGKILL unless said), then waits for the child's end.
Ending killAndWait(pid_t pid, int signal = 9);

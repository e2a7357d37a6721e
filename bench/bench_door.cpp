// concurrent readers: many door processes at once, one per caller, each in
// a pseudo-terminal of its own (as sshd or a BBS gives it), each paging an
// article every 100 ms.
//
// Every door is started with --stdio in its pseudo-terminal (the terminal
// its controlling one) and walked to the first article of Editors' Corner;
// then D and U alternate, page 1 to page 2 and back. A frame's bytes are
// known from a calibration round (the renderer is deterministic), so the
// time from writing a key to the master until the last byte of its frame
// is read there is the key-to-frame latency. Keys are spread evenly over
// each 100 ms. At the end the resident memory of every door is read from
// /proc.
//
// Usage: bench_door [processes [seconds]] (500 processes, 10 seconds).
#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child.h"

namespace {

constexpr long long kPeriodNs = 100'000'000;  // one key per door every 100 ms
constexpr int kQuietMs = 300;                 // no output for this long: every door has drawn

long long nowNs() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Door {
  pid_t pid = -1;
  int master = -1;
  long long received = 0;     // bytes read since the key in flight was written
  long long frameBytes[2] = {};  // the frame of D (page 1 to 2) and of U (2 to 1)
  int nextKey = 0;            // 0: D, 1: U
  bool inFlight = false;
  long long sentNs = 0;
  long long dueNs = 0;
};

pid_t startDoor(const char* path, int& master) {
  int slave = -1;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(null, 2);
    closefrom(3);
    execl(path, path, "--stdio", "--minutes", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  return pid;
}

// Reads what one door sent; the bytes read.
long long drain(Door& d) {
  char buffer[65536];
  long long total = 0;
  for (;;) {
    ssize_t n = read(d.master, buffer, sizeof buffer);
    if (n > 0) {
      total += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return total;
}

// Reads from every door until none has sent anything for kQuietMs.
void readUntilQuiet(std::vector<Door>& doors, int epoll) {
  std::vector<struct epoll_event> events(doors.size());
  for (;;) {
    int n = epoll_wait(epoll, events.data(), static_cast<int>(events.size()), kQuietMs);
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
      Door& d = doors[events[i].data.u32];
      d.received += drain(d);
    }
  }
}

void sendToAll(std::vector<Door>& doors, const char* key) {
  for (Door& d : doors) {
    d.received = 0;
    if (write(d.master, key, 1) != 1) std::perror("write key");
  }
}

struct Memory {
  long rssKiB = 0, pssKiB = 0, privateKiB = 0;
};

long fieldKiB(const std::string& text, const char* name) {
  std::size_t at = text.find(name);
  return at == std::string::npos ? 0 : std::atol(text.c_str() + at + std::strlen(name));
}

Memory memoryOf(pid_t pid) {
  std::string base = "/proc/" + std::to_string(pid);
  std::ifstream status(base + "/status"), rollup(base + "/smaps_rollup");
  std::string s((std::istreambuf_iterator<char>(status)), std::istreambuf_iterator<char>());
  std::string r((std::istreambuf_iterator<char>(rollup)), std::istreambuf_iterator<char>());
  Memory m;
  m.rssKiB = fieldKiB(s, "VmRSS:");
  m.pssKiB = fieldKiB(r, "\nPss:");
  m.privateKiB = fieldKiB(r, "Private_Clean:") + fieldKiB(r, "Private_Dirty:");
  return m;
}

double percentile(std::vector<long long>& sorted, double p) {
  if (sorted.empty()) return 0;
  std::size_t at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return static_cast<double>(sorted[at]) / 1e6;
}

void raiseDescriptorLimit() {
  struct rlimit limit {};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

int cpusAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 500;
  int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  if (count < 1 || seconds < 1) {
    std::fprintf(stderr, "usage: bench_door [processes [seconds]]\n");
    return 2;
  }
  raiseDescriptorLimit();
  signal(SIGPIPE, SIG_IGN);

  std::vector<Door> doors(static_cast<std::size_t>(count));
  int epoll = epoll_create1(EPOLL_CLOEXEC);
  for (std::size_t i = 0; i < doors.size(); ++i) {
    doors[i].pid = startDoor(QUORVALIS_DOOR_PATH, doors[i].master);
    if (doors[i].pid < 0) {
      std::fprintf(stderr, "bench_door: could not start door %zu: %s\n", i, std::strerror(errno));
      return 1;
    }
    struct epoll_event e {};
    e.events = EPOLLIN;
    e.data.u32 = static_cast<uint32_t>(i);
    epoll_ctl(epoll, EPOLL_CTL_ADD, doors[i].master, &e);
  }

  // To the article, one screen at a time: the cover, the credits, PageOne,
  // the menu; then one round of D and U to learn the frames.
  readUntilQuiet(doors, epoll);
  for (const char* key : {" ", " ", "E", "A"}) {
    sendToAll(doors, key);
    readUntilQuiet(doors, epoll);
  }
  for (int k = 0; k < 2; ++k) {
    sendToAll(doors, k == 0 ? "D" : "U");
    readUntilQuiet(doors, epoll);
    for (Door& d : doors) d.frameBytes[k] = d.received;
  }
  for (Door& d : doors) {
    if (d.frameBytes[0] <= 0 || d.frameBytes[1] <= 0) {
      std::fprintf(stderr, "bench_door: a door drew no frame while calibrating\n");
      return 1;
    }
  }

  std::vector<long long> latencies;
  long long late = 0;  // keys put off because the door's last frame had not arrived
  long long start = nowNs() + 50'000'000;
  for (std::size_t i = 0; i < doors.size(); ++i)
    doors[i].dueNs = start + static_cast<long long>(i) * kPeriodNs / static_cast<long long>(doors.size());
  long long end = start + seconds * 1'000'000'000LL;
  std::vector<struct epoll_event> events(doors.size());
  while (nowNs() < end) {
    long long now = nowNs();
    long long nextDue = end;
    for (Door& d : doors) {
      if (d.dueNs <= now) {
        if (d.inFlight) {
          ++late;
        } else {
          d.received = 0;
          d.sentNs = nowNs();
          d.inFlight = write(d.master, d.nextKey == 0 ? "D" : "U", 1) == 1;
        }
        d.dueNs += kPeriodNs;
      }
      nextDue = std::min(nextDue, d.dueNs);
    }
    long long waitNs = nextDue - nowNs();
    int waitMs = waitNs > 0 ? static_cast<int>(waitNs / 1'000'000) : 0;
    int n = epoll_wait(epoll, events.data(), static_cast<int>(events.size()), waitMs);
    long long readAt = nowNs();
    for (int i = 0; i < n; ++i) {
      Door& d = doors[events[i].data.u32];
      d.received += drain(d);
      if (d.inFlight && d.received >= d.frameBytes[d.nextKey]) {
        latencies.push_back(readAt - d.sentNs);
        d.inFlight = false;
        d.nextKey ^= 1;
      }
    }
  }

  std::vector<Memory> memory;
  for (Door& d : doors) memory.push_back(memoryOf(d.pid));
  for (Door& d : doors) kill(d.pid, SIGTERM);
  for (Door& d : doors) {
    waitForChild(d.pid, -1);
    close(d.master);
  }

  std::sort(latencies.begin(), latencies.end());
  long rssTotal = 0, rssMax = 0, pssTotal = 0, privateTotal = 0;
  for (const Memory& m : memory) {
    rssTotal += m.rssKiB;
    rssMax = std::max(rssMax, m.rssKiB);
    pssTotal += m.pssKiB;
    privateTotal += m.privateKiB;
  }
  long long frameBytes = doors[0].frameBytes[0] + doors[0].frameBytes[1];
  std::printf("concurrent readers processes: %d\n", count);
  std::printf("concurrent readers cpus: %d\n", cpusAvailable());
  std::printf("concurrent readers frames: %zu\n", latencies.size());
  std::printf("concurrent readers keys put off: %lld\n", late);
  std::printf("concurrent readers bytes per frame: %lld\n", frameBytes / 2);
  std::printf("concurrent readers p50 key to frame: %.2f ms\n", percentile(latencies, 0.50));
  std::printf("concurrent readers p99 key to frame: %.2f ms\n", percentile(latencies, 0.99));
  std::printf("concurrent readers max key to frame: %.2f ms\n", percentile(latencies, 1.0));
  std::printf("concurrent readers memory per process: %ld KiB\n", rssTotal / count);
  std::printf("concurrent readers memory per process at most: %ld KiB\n", rssMax);
  std::printf("concurrent readers proportional memory per process: %ld KiB\n", pssTotal / count);
  std::printf("concurrent readers private memory per process: %ld KiB\n", privateTotal / count);
  return 0;
}

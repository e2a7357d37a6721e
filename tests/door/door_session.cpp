#include "tests/door/door_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "console/cp437.h"

namespace {

// The controls a code page 437 terminal acts on; it draws every other
// byte as its glyph.
bool isTerminalControl(unsigned char b) {
  return b == 0 || b == 7 || b == 8 || b == 9 || b == 10 || b == 12 || b == 13 || b == 27;
}

// What a code page 437 terminal shows for the bytes, as UTF-8 for the
// emulator; the escape sequences are ASCII and pass as they are.
std::string cp437ToUtf8(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if ((b >= 0x20 && b < 0x7f) || isTerminalControl(b))
      out += static_cast<char>(b);
    else
      cp437::appendUtf8(out, cp437::toUnicode[b]);
  }
  return out;
}

// Keeps the socket full until told to stop or the door is gone, so that
// the door always finds input waiting.
void floodWithZeroBytes(int fd, const std::atomic<bool>& stop) {
  static const char zeros[65536] = {};
  while (!stop) {
    if (send(fd, zeros, sizeof zeros, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0 || errno == EINTR) continue;
    if (errno != EAGAIN) return;
    struct pollfd out {fd, POLLOUT, 0};
    poll(&out, 1, 50);
  }
}

}  // namespace

const char* doorPath() { return QUORVALIS_DOOR_PATH; }

std::string door32(const std::string& alias, int minutes, int emulation, int node, int commType) {
  std::ostringstream s;
  s << commType << "\r\n" << kDoorSocketFd << "\r\n38400\r\nA Test BBS 1.0\r\n7\r\nAda Real Name\r\n" << alias
    << "\r\n20\r\n" << minutes << "\r\n" << emulation << "\r\n" << node << "\r\n";
  return s.str();
}

std::vector<std::string> doorSysFields(int node, int secondsLeft, const std::string& graphics) {
  std::vector<std::string> f(52, "0");
  f[0] = "COM1:";
  f[3] = std::to_string(node);
  f[9] = "Grace Hopper";
  f[17] = std::to_string(secondsLeft);
  f[18] = std::to_string(secondsLeft / 60);
  f[19] = graphics;
  f[35] = "Amazing Grace";
  return f;
}

std::string dropFileLines(const std::vector<std::string>& fields, const char* end) {
  std::string text;
  for (const std::string& field : fields) text += field + end;
  return text;
}

DoorStart onSocket(const std::string& dropFile, const std::vector<std::string>& options, bool screenIsCp437) {
  DoorStart start;
  start.dropFile = dropFile;
  start.options = options;
  start.screenIsCp437 = screenIsCp437;
  return start;
}

DoorSession::DoorSession(const DoorStart& start) : cp437_(start.screenIsCp437), emulator_(start.screenRows, 80) {
  int pair[2], errPipe[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0 || pipe(errPipe) != 0) return;
  if (start.smallSocket) {
    int size = 2048;
    for (int end : pair) {
      setsockopt(end, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
      setsockopt(end, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
  }
  std::vector<std::string> argv = {doorPath()};
  argv.insert(argv.end(), start.options.begin(), start.options.end());
  if (!start.dropFile.empty()) {
    folder_.write(start.dropName, start.dropFile);
    argv.push_back(folder_.file(start.dropName));
  }
  std::string cwd = start.workingFolder.empty() ? folder_.path() : start.workingFolder;
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (start.fileLimit > 0) {
      struct rlimit size {static_cast<rlim_t>(start.fileLimit), static_cast<rlim_t>(start.fileLimit)};
      setrlimit(RLIMIT_FSIZE, &size);
      ::signal(SIGXFSZ, SIG_DFL);
    }
    int null = open("/dev/null", O_RDWR);
    int input = start.inputFrom.empty() ? -1 : open(start.inputFrom.c_str(), O_RDONLY);
    bool socketOut = start.socketOnStdio || input >= 0;
    dup2(start.socketOnStdio ? pair[1] : input >= 0 ? input : null, 0);
    dup2(socketOut ? pair[1] : null, 1);
    dup2(errPipe[1], 2);
    dup2(start.handle >= 0 ? start.handle : pair[1], kDoorSocketFd);
    for (int fd = 3; fd < 64; ++fd)
      if (fd != kDoorSocketFd) close(fd);
    if (start.inputClosed) close(0);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int sig : start.blockedSignals) sigaddset(&blocked, sig);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    for (int sig : start.ignoredSignals) ::signal(sig, SIG_IGN);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pair[1]);
  close(errPipe[1]);
  socket_ = pair[0];
  errors_ = errPipe[0];
  fcntl(errors_, F_SETFL, O_NONBLOCK);
  if (start.flooded) flood_ = std::thread([this] { floodWithZeroBytes(socket_, stopFlood_); });
}

DoorSession::~DoorSession() {
  stopFlood_ = true;
  if (flood_.joinable()) flood_.join();
  if (!ending_.ended && pid_ > 0) killAndWait(pid_);
  if (socket_ >= 0) close(socket_);
  if (errors_ >= 0) close(errors_);
}

void DoorSession::pump(int timeoutMs) {
  std::string bytes = readWithin(socket_, timeoutMs);
  if (bytes.empty()) return;
  received_ += bytes;
  std::string data, replies;
  con::telnetInput(telnet_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), data, replies);
  terminalBytes_ += data;
  emulator_.feed(cp437_ ? cp437ToUtf8(data) : data);
}

bool DoorSession::waitFor(const std::function<bool()>& condition, int timeoutMs) {
  long long deadline = nowMs() + timeoutMs;
  for (;;) {
    if (condition()) return true;
    long long left = deadline - nowMs();
    if (left <= 0) return false;
    pump(static_cast<int>(left < 50 ? left : 50));
  }
}

bool DoorSession::waitForText(const std::string& text, int timeoutMs) {
  return waitFor([&] { return emulator_.allText().find(text) != std::string::npos; }, timeoutMs);
}

void DoorSession::type(const std::string& keys) {
  std::string escaped;
  con::telnetEscape(keys.data(), keys.size(), escaped);
  sendRaw(escaped);
}

void DoorSession::sendRaw(const std::string& bytes) {
  if (socket_ >= 0 && write(socket_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::perror("write to the door");
}

void DoorSession::dropCarrier() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
}

void DoorSession::stopReading() {
  pump(0);
  shutdown(socket_, SHUT_RD);
}

void DoorSession::signal(int sig) { kill(pid_, sig); }

Ending DoorSession::waitForEnd(int timeoutMs) {
  if (ending_.ended) return ending_;
  ending_ = waitForChild(pid_, timeoutMs, [this] { pump(10); });
  if (ending_.ended) drainAfterEnd();
  return ending_;
}

// The door's last bytes may still wait in the socket when its exit is
// seen: read them until the socket is closed or stays quiet.
void DoorSession::drainAfterEnd() {
  if (socket_ < 0) return;
  for (;;) {
    struct pollfd in {socket_, POLLIN, 0};
    if (poll(&in, 1, 200) <= 0 || (in.revents & POLLIN) == 0) return;
    std::size_t before = received_.size();
    pump(0);
    if (received_.size() == before) return;
  }
}

Ending DoorSession::waitForEndWithoutReading(int timeoutMs) {
  if (ending_.ended) return ending_;
  ending_ = waitForChild(pid_, timeoutMs, [] { usleep(20000); });
  return ending_;
}

bool DoorSession::socketReleased(int timeoutMs) {
  if (socket_ < 0) return true;
  long long deadline = nowMs() + timeoutMs;
  while (nowMs() < deadline) {
    struct pollfd in {socket_, POLLIN, 0};
    if (poll(&in, 1, 50) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(socket_, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return true;
  }
  return false;
}

std::string DoorSession::errors() {
  char buffer[4096];
  ssize_t n;
  while (errors_ >= 0 && (n = read(errors_, buffer, sizeof buffer)) > 0)
    errorText_.append(buffer, static_cast<std::size_t>(n));
  return errorText_;
}

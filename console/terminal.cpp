#include "console/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace con {
namespace {

// What the signal handlers reach, and nothing more: where to write the
// way-out bytes, the terminal mode to put back, the pipe that wakes the
// read loop, and the two flags it reads there. Set once by start().
struct SignalReach {
  int outFd = -1;
  int ttyFd = -1;  // the terminal whose mode is put back; -1 when there is none
  struct termios saved {};
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  char leave[64] = {};  // the longest, the VGA palette's, is 23 bytes
  int leaveLength = 0;
};
SignalReach reach;

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Async-signal-safe: poll, write and tcsetattr only. One byte a write, each
// once the terminal has room, so that a terminal that reads nothing (a
// stalled connection) cannot block a signal's way out: it gets a fifth of
// a second for each byte, then the rest is given up.
void writeFully(int fd, const char* bytes, int length) {
  while (length > 0) {
    struct pollfd out {fd, POLLOUT, 0};
    int ready = poll(&out, 1, 200);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(out.revents & POLLOUT)) return;
    ssize_t n = write(fd, bytes, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    ++bytes;
    --length;
  }
}

void restoreTerminal() {
  int saved = errno;
  writeFully(reach.outFd, reach.leave, reach.leaveLength);
  if (reach.ttyFd >= 0) tcsetattr(reach.ttyFd, TCSANOW, &reach.saved);
  errno = saved;
}

void wake() {
  int saved = errno;
  if (reach.wakeWrite >= 0) {
    ssize_t ignored = write(reach.wakeWrite, "!", 1);
    (void)ignored;
  }
  errno = saved;
}

void unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void onResize(int) {
  reach.resized = 1;
  wake();
}

void onContinue(int) {
  reach.continued = 1;
  wake();
}

void install(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

// Ctrl-Z: put the terminal back, stop, and on the way on ask the read loop
// to take the terminal again and redraw. (A process whose group has no
// parent in the session is not stopped; it goes on at once the same way.)
void onStop(int) {
  restoreTerminal();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  unblock(SIGTSTP);  // stops here until SIGCONT
  install(SIGTSTP, onStop);
  reach.continued = 1;
  wake();
}

// Ctrl-C, Ctrl-\, SIGTERM, hang-up: put the terminal back, then end by the
// same signal, so that whoever started the program sees how it ended.
void onEnd(int sig) {
  restoreTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
  unblock(sig);
}

struct termios rawMode(const struct termios& cooked) {
  struct termios raw = cooked;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);  // ISIG stays
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// A background job of the terminal's session waits to be brought to the
// foreground. A terminal that is not the controlling one of this session
// (a pseudo-terminal a relay opened for the program) has no foreground to
// wait for (ENOTTY): the program draws on it.
bool inForeground(int fd) {
  pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

}  // namespace

void openStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int null = open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

std::string plainTooSmallText(int columns, int rows) {
  return "A terminal of at least 80 columns and 25 rows is needed. This one has " + std::to_string(columns) +
         " columns and " + std::to_string(rows) + " rows. Please make the window larger; Ctrl-C leaves.";
}

long long monotonicMs() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

TerminalBackend::TerminalBackend(int inFd, int outFd, const TerminalSettings& settings)
    : inFd_(inFd), outFd_(outFd), settings_(settings) {
  decoder_.escapeDelayMs = settings.escapeDelayMs;
  decoder_.rawCp437 = settings.rawCp437Input;
  telnet_.answers = settings.telnet && settings.telnetAnswers;
  initRenderer(renderer_, settings.render);
}

void TerminalBackend::start() {
  terminal_ = isatty(inFd_) && isatty(outFd_);
  reach.outFd = outFd_;
  std::string leave;
  leaveSequence(leave, settings_.render.colours);
  reach.leaveLength = static_cast<int>(leave.copy(reach.leave, sizeof reach.leave));
  int wakePipe[2];
  if (pipe(wakePipe) == 0) {
    for (int fd : wakePipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : wakePipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
    reach.wakeRead = wakePipe[0];
    reach.wakeWrite = wakePipe[1];
  }
  if (terminal_ && tcgetattr(inFd_, &reach.saved) == 0) {
    struct termios raw = rawMode(reach.saved);
    tcsetattr(inFd_, TCSANOW, &raw);
    reach.ttyFd = inFd_;
  }
  signal(SIGPIPE, SIG_IGN);
  // A file that reaches the size limit fails its write (EFBIG), which the
  // program reports like a full disk, instead of ending mid-write.
  signal(SIGXFSZ, SIG_IGN);
  for (int sig : kEndingSignals) install(sig, onEnd);
  install(SIGTSTP, onStop);
  install(SIGCONT, onContinue);
  if (terminal_) install(SIGWINCH, onResize);
  // A mask left by the parent would hold them back for ever.
  for (int sig : kEndingSignals) unblock(sig);
  for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) unblock(sig);
  querySize();
  lastTimeMs_ = monotonicMs();
  if (terminal_ && settings_.askColours && inForeground(inFd_)) askColours();
  if (telnet_.answers) {
    std::string offer;
    telnetOpening(telnet_, offer);
    sendAsIs(offer.data(), offer.size());
  }
  std::string enter;
  enterSequence(enter, settings_.render.colours);
  send(enter);
}

// Over telnet the caller's window is what the caller reported (a terminal
// the connection passes through is not the caller's); a size not known is
// taken as the screen's.
void TerminalBackend::querySize() {
  columns_ = kColumns, rows_ = kRows;
  struct winsize size {};
  if (settings_.telnet) {
    if (telnet_.windowColumns > 0) columns_ = telnet_.windowColumns;
    if (telnet_.windowRows > 0) rows_ = telnet_.windowRows;
  } else if (terminal_ && (ioctl(outFd_, TIOCGWINSZ, &size) == 0 || ioctl(inFd_, TIOCGWINSZ, &size) == 0) &&
             size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col, rows_ = size.ws_row;
  }
  tooSmall_ = columns_ < kColumns || rows_ < kRows;
}

// The caller reported its window: like a resize, a size that changed is
// redrawn whole (or gets the message).
void TerminalBackend::takeReportedSize() {
  telnet_.windowReported = false;
  int columns = columns_, rows = rows_;
  querySize();
  if (columns == columns_ && rows == rows_) return;
  drawWholeNext();
}

// Keys typed while only the message shows are dropped, but Ctrl-C, which
// the message offers: on a terminal it is a signal, over a connection it
// arrives as a key, and ends the program the same way.
void TerminalBackend::dropUnseenKeys() {
  bool leave = keys_.find('\x03', next_) != std::string::npos;
  keys_.clear();
  next_ = 0;
  if (leave) finish(0);
}

// The terminal may show anything: the next frame is drawn whole, or the
// message is shown again while it is too small.
void TerminalBackend::drawWholeNext() {
  invalidate(renderer_);
  messageShown_ = false;
}

// After a resize or a stop the terminal may show anything: take it again
// and redraw it whole.
void TerminalBackend::handleSignals() {
  bool retake = reach.continued != 0;
  bool resized = reach.resized != 0;
  reach.continued = 0;
  reach.resized = 0;
  if (retake && reach.ttyFd >= 0 && inForeground(reach.ttyFd)) {
    struct termios raw = rawMode(reach.saved);
    tcsetattr(reach.ttyFd, TCSANOW, &raw);
    std::string enter;
    enterSequence(enter, settings_.render.colours);
    send(enter);
  }
  if (retake || resized) {
    querySize();
    drawWholeNext();
  }
}

void TerminalBackend::present(Console& console) {
  std::string out;
  // A file's code page 437 bytes may have left a UTF-8 terminal inside
  // a character, and some terminals keep that across line ends: one whole
  // character (a no-break space) ends it before the screen is drawn whole.
  if (overwritten_ && settings_.render.charset == Charset::Utf8) out += "\xc2\xa0";
  overwritten_ = false;
  if (tooSmall_) {
    if (messageShown_) return;
    tooSmallMessage(settings_.tooSmallText(columns_ < 0 ? 0 : columns_, rows_ < 0 ? 0 : rows_), columns_, rows_, out);
    messageShown_ = true;
    invalidate(renderer_);
  } else {
    render(renderer_, console.grid, out);
  }
  send(out);
}

void TerminalBackend::send(const std::string& bytes) {
  if (!settings_.telnet) {
    sendAsIs(bytes.data(), bytes.size());
    return;
  }
  std::string escaped;
  telnetEscape(bytes.data(), bytes.size(), escaped);
  sendAsIs(escaped.data(), escaped.size());
}

void TerminalBackend::sendAsIs(const char* bytes, std::size_t length) {
  const char* p = bytes;
  std::size_t left = length;
  while (left > 0) {
    ssize_t n = write(outFd_, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      struct pollfd out {outFd_, POLLOUT, 0};
      poll(&out, 1, -1);
    } else {
      reach.leaveLength = 0;  // the output went away: nothing more can be shown there
      finish(0);
    }
  }
}

void TerminalBackend::noteElapsedTime() {
  long long now = monotonicMs();
  decodeKeyTime(decoder_, static_cast<int>(now - lastTimeMs_), keys_);
  lastTimeMs_ = now;
}

// One read, telnet commands taken out (and answered); marks the end of
// input. Gives the bytes read.
std::size_t TerminalBackend::readFiltered(std::string& data) {
  unsigned char buffer[4096];
  ssize_t n = read(inFd_, buffer, sizeof buffer);
  if (n > 0 && settings_.telnet) {
    std::string replies;
    telnetInput(telnet_, buffer, static_cast<std::size_t>(n), data, replies);
    if (!replies.empty()) sendAsIs(replies.data(), replies.size());
    if (telnet_.windowReported) takeReportedSize();
  } else if (n > 0) {
    data.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    endOfInput_ = true;
  }
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t TerminalBackend::readInput() {
  std::string data;
  std::size_t taken = readFiltered(data);
  decodeInput(data);
  return taken;
}

// Ctrl-L asks for the whole screen again: another program may have written
// over it.
void TerminalBackend::decodeInput(const std::string& data) {
  decodeKeyBytes(decoder_, reinterpret_cast<const unsigned char*>(data.data()), data.size(), keys_);
  if (endOfInput_) decodeKeyEnd(decoder_, keys_);
  if (decoder_.redrawAsked) {
    decoder_.redrawAsked = false;
    drawWholeNext();
  }
}

std::string TerminalBackend::ask(const std::string& question, bool (*complete)(const std::string& reply),
                                 int timeoutMs) {
  std::string reply = awaitAnswer(question, complete, timeoutMs, false);
  // The answer may yet come, over a slow link: it is no key.
  if (!complete(reply)) ++decoder_.cursorReportsDue;
  return reply;
}

// With keys kept, what arrives is decoded as well: keys typed meanwhile
// stay, and the decoder drops the answers themselves.
std::string TerminalBackend::awaitAnswer(const std::string& question, bool (*complete)(const std::string& reply),
                                         int timeoutMs, bool keepKeys) {
  std::string reply;
  send(question);
  long long deadline = monotonicMs() + timeoutMs;
  while (!endOfInput_ && !complete(reply) && (keepKeys || reply.size() < 256)) {
    long long left = deadline - monotonicMs();
    if (left <= 0) break;
    struct pollfd in {inFd_, POLLIN, 0};
    int ready = poll(&in, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (in.revents & POLLNVAL)) break;
    std::string data;
    readFiltered(data);
    reply += data;
    if (keepKeys) {
      noteElapsedTime();
      decodeInput(data);
    }
  }
  return reply;
}

void TerminalBackend::askColours() {
  std::string answer = awaitAnswer(kColourQuestion, colourAnswerComplete, kColourQuestionMs, true);
  if (!colourAnswerKeepsRgb(answer)) return;
  settings_.render.colours = ColourMode::Direct;
  initRenderer(renderer_, settings_.render);
}

void TerminalBackend::useCharset(Charset charset) {
  settings_.render.charset = charset;
  settings_.rawCp437Input = charset == Charset::Cp437;
  decoder_.rawCp437 = settings_.rawCp437Input;
  initRenderer(renderer_, settings_.render);
}

void TerminalBackend::waitForInput(int timeoutMs) {
  struct pollfd fds[2] = {{inFd_, POLLIN, 0}, {reach.wakeRead, POLLIN, 0}};
  int ready = poll(fds, reach.wakeRead >= 0 ? 2 : 1, timeoutMs);
  noteElapsedTime();
  if (ready < 0) {
    if (errno != EINTR) endOfInput_ = true;
    return;
  }
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (read(reach.wakeRead, drain, sizeof drain) > 0) {
    }
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) readInput();
  if (fds[0].revents & POLLNVAL) endOfInput_ = true;
}

void TerminalBackend::setDeadline(long long atMs, DeadlineHandler handler) {
  deadlineMs_ = atMs;
  deadlineHandler_ = handler;
}

// The wait for input: until a pending sequence is decided or the deadline
// comes, whichever is sooner; -1 for as long as it takes.
int TerminalBackend::msToWait() const {
  int wait = msUntilKeyDecided(decoder_);
  if (!deadlineHandler_) return wait;
  long long left = deadlineMs_ - monotonicMs();
  if (left < 0) left = 0;
  if (wait < 0 || left < wait) wait = left > 1000000 ? 1000000 : static_cast<int>(left);
  return wait;
}

// The handler is taken off before it runs, so that it may set the next one.
bool TerminalBackend::meetDeadline(Console& console) {
  if (!deadlineHandler_ || monotonicMs() < deadlineMs_) return false;
  DeadlineHandler handler = deadlineHandler_;
  deadlineHandler_ = nullptr;
  handler(console);
  return true;
}

int TerminalBackend::readKey(Console& console) {
  for (;;) {
    if (haveKey()) {
      // The deadline is met at every key read, however fast keys come, but
      // never between the two bytes of an extended key.
      if (scanCodeNext_ || !meetDeadline(console)) break;
      continue;
    }
    keys_.clear();
    next_ = 0;
    if (endOfInput_) exit(console, 0);  // the last screen shows, as on every way out
    handleSignals();
    if (meetDeadline(console)) continue;
    if (!terminal_ || inForeground(inFd_)) present(console);  // a background job draws nothing
    waitForInput(msToWait());
    lookedSinceWait_ = false;
    if (tooSmall_) dropUnseenKeys();
  }
  unsigned char key = static_cast<unsigned char>(keys_[next_++]);
  scanCodeNext_ = !scanCodeNext_ && key == 0;
  return key;
}

void TerminalBackend::show(Console& console) {
  handleSignals();
  if (!terminal_ || inForeground(inFd_)) present(console);
}

// Between two waits the input is read only as far as it had arrived when
// first looked at (as the system counts it; one read when it cannot say),
// so that a flush of waiting keys ends however fast more keep coming.
bool TerminalBackend::keyWaiting(Console&) {
  if (haveKey() || endOfInput_) return haveKey();
  if (!lookedSinceWait_) {
    lookedSinceWait_ = true;
    int arrived = 0;
    unreadBudget_ = ioctl(inFd_, FIONREAD, &arrived) == 0 && arrived > 0 ? static_cast<std::size_t>(arrived) : 1;
  }
  if (unreadBudget_ == 0) return false;
  struct pollfd in {inFd_, POLLIN, 0};
  bool readable = poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP | POLLERR));
  noteElapsedTime();
  std::size_t taken = readable ? readInput() : 0;
  unreadBudget_ = readable && taken < unreadBudget_ ? unreadBudget_ - taken : 0;
  if (tooSmall_) dropUnseenKeys();
  return haveKey();
}

// A file written to /dev/tty, /dev/stdout or the like scrolls the screen
// with its text: the next frame is drawn whole.
void TerminalBackend::fileWritten(int fd) {
  struct stat file {}, out {};
  bool isOutput = fstat(fd, &file) == 0 && fstat(outFd_, &out) == 0 && file.st_dev == out.st_dev &&
                  file.st_ino == out.st_ino;
  if (isOutput || isatty(fd)) {
    drawWholeNext();
    overwritten_ = true;
  }
}

void TerminalBackend::exit(Console& console, int status) {
  if (!tooSmall_) present(console);
  finish(status);
}

void TerminalBackend::finish(int status) {
  restoreTerminal();
  reach.ttyFd = -1;
  reach.leaveLength = 0;
  std::exit(status);
}

}  // namespace con

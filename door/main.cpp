// The door: the magazine for one caller of a BBS, on the descriptor the
// drop file names or on standard input and output. Reads the options and
// the drop file, turns away a caller without ANSI, sets the encoding, the
// time limit and where F2 may save, then runs the reader unchanged.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/common.h"
#include "console/console.h"
#include "console/terminal.h"
#include "door/download.h"
#include "door/dropfile.h"
#include "door/options.h"
#include "door/probe.h"
#include "door/savename.h"
#include "reader/reader.h"
#include "reader/save_target.h"
#include "shell/entry.h"

namespace {

constexpr int EXIT_BAD_SETUP = 2;
constexpr long MINUTES_WITHOUT_DROP_FILE = 60;

const char kAsciiNotice[] =
    "\r\n"
    "Quorvalis Magazine needs an ANSI terminal: its pages are drawn in\r\n"
    "colour with the PC's character set. Please switch your terminal to\r\n"
    "ANSI and open the door again.\r\n"
    "\r\n";

// The one caller's settings, set at start: what the time-limit handlers
// reach.
struct Door {
  con::TerminalBackend* terminal = nullptr;
  long long endMs = 0;
};
Door door;

int badSetup(const std::string& message) {
  std::fprintf(stderr, "quorvalis-door: %s\n", message.c_str());
  return EXIT_BAD_SETUP;
}

int badDropFile(const char* path, const DropError& e) {
  if (e.line > 0) return badSetup(std::string(path) + ":" + std::to_string(e.line) + ": " + e.message);
  return badSetup(std::string(path) + ": " + e.message);
}

void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// A telnet caller's connection: a stream socket with a peer (not one that
// listens, was never connected, or carries datagrams).
bool isConnectedStream(int fd) {
  int type = 0;
  socklen_t length = sizeof type;
  struct sockaddr_storage peer {};
  socklen_t peerLength = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM &&
         getpeername(fd, reinterpret_cast<struct sockaddr*>(&peer), &peerLength) == 0;
}

// The descriptor a DOOR32.SYS names must be open for reading and writing,
// and a connected stream socket for a telnet caller. False once the fault
// is told.
bool checkHandle(const Caller& caller, const char* path) {
  int flags = fcntl(caller.handle, F_GETFL);
  bool open = flags >= 0 && (flags & O_ACCMODE) == O_RDWR;
  bool fits = open && (caller.commType != CommType::Telnet || isConnectedStream(caller.handle));
  if (fits) return true;
  DropError e{2, "the handle " + std::to_string(caller.handle) +
                     (caller.commType == CommType::Telnet ? " is not a connected stream socket"
                                                          : " is not open for reading and writing")};
  badDropFile(path, e);
  return false;
}

// The time is up: the last closing screen, as after Q, and the way out.
void timeIsUp(con::Console&) {
  showScreen(finalScreen);
  showScreen(resetText);
  con::exit(0);
}

// One minute left: a pop-up in the save box's style over whatever is on
// the screen, closed by any key, then the screen as it was.
void oneMinuteLeft(con::Console& console) {
  door.terminal->setDeadline(door.endMs, timeIsUp);
  con::Grid grid = console.grid;
  con::Window window = console.window;
  drawDialogBox();
  con::cputs(
      "\n\r\n\r   Your time on the board is\n\r   nearly up: one minute left.\n\r\n\r"
      "   Hit any key to continue. . .");
  con::getch();
  console.grid = grid;
  console.window = window;
}

// The caller's time in seconds: the drop file's, or the door's own limit
// when that is shorter (or there is no drop file).
long secondsAllowed(const DoorOptions& o, const Caller& caller) {
  long seconds = o.dropFile ? caller.secondsLeft : MINUTES_WITHOUT_DROP_FILE * 60;
  if (o.minutes > 0 && (!o.dropFile || o.minutes * 60L < seconds)) seconds = o.minutes * 60L;
  return seconds;
}

void startClock(con::TerminalBackend& terminal, long seconds, int secondsPerMinute) {
  long long now = con::monotonicMs();
  long long minuteMs = secondsPerMinute * 1000LL;
  door.endMs = now + seconds * minuteMs / 60;
  long long warnAt = door.endMs - minuteMs > now ? door.endMs - minuteMs : now;
  if (seconds == 0)
    terminal.setDeadline(now, timeIsUp);
  else
    terminal.setDeadline(warnAt, oneMinuteLeft);
  // A caller whose terminal stops reading leaves the door blocked in a
  // write, where no deadline reaches it: a minute after the time is up the
  // alarm's default action ends the door all the same, whatever the parent
  // left it (SIGALRM ignored or blocked).
  signal(SIGALRM, SIG_DFL);
  sigset_t alarmOnly;
  sigemptyset(&alarmOnly);
  sigaddset(&alarmOnly, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
  long long watchdogMs = door.endMs - now + minuteMs;
  alarm(static_cast<unsigned>((watchdogMs + 999) / 1000));
}

con::TerminalSettings settingsFor(const DoorOptions& o, bool telnet) {
  con::TerminalSettings s;
  s.render.colours = o.colours;
  s.render.charset = o.charset == CharsetChoice::Utf8 ? con::Charset::Utf8 : con::Charset::Cp437;
  s.rawCp437Input = s.render.charset == con::Charset::Cp437;
  s.escapeDelayMs = o.escapeDelayMs;
  s.telnet = telnet;
  s.telnetAnswers = o.telnet;
  s.tooSmallText = tooSmallText;
  return s;
}

// Without a download folder the target saves nothing. False once the
// fault is told.
bool setUpSaving(const DoorOptions& o, const Caller& caller, DownloadTarget& target) {
  if (!o.downloadDir) return true;
  if (!openDownloadFolder(o.downloadDir, target.folder)) {
    badSetup(std::string("--download-dir ") + o.downloadDir + ": " + std::strerror(errno));
    return false;
  }
  int node = caller.node >= 0 ? caller.node : o.node;
  target.folder.prefix = callerPrefix(caller.alias, node, static_cast<int>(getpid()));
  target.folder.callerNamed = !caller.alias.empty();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  con::openStandardDescriptors();
  DoorOptions options;
  std::string error;
  if (!parseDoorOptions(argc, argv, options, error))
    return badSetup(error + "\nTry 'quorvalis-door --help'.");
  if (options.help) {
    std::fputs(doorHelpText, stdout);
    return 0;
  }
  Caller caller;
  if (options.dropFile) {
    DropError e;
    if (!readDropFile(options.dropFile, caller, e)) return badDropFile(options.dropFile, e);
  }
  int in = 0, out = 1;
  bool telnet = options.telnet;
  if (!options.stdio && caller.handle >= 0) {
    if (!checkHandle(caller, options.dropFile)) return EXIT_BAD_SETUP;
    in = out = caller.handle;
    telnet = caller.commType == CommType::Telnet;
  }
  signal(SIGPIPE, SIG_IGN);
  if (!caller.ansi) {
    writeAll(out, kAsciiNotice, sizeof kAsciiNotice - 1);
    return 0;
  }

  static DownloadTarget saves;
  if (!setUpSaving(options, caller, saves)) return EXIT_BAD_SETUP;
  installSaveTarget(&saves);
  static con::Console console;
  static con::TerminalBackend terminal(in, out, settingsFor(options, telnet));
  door.terminal = &terminal;
  console.backend = &terminal;
  con::install(&console);
  terminal.start();
  if (options.charset == CharsetChoice::Probe) {
    std::string reply = terminal.ask(probeQuestion, probeAnswered, PROBE_TIMEOUT_MS);
    terminal.useCharset(probeFoundUtf8(reply) ? con::Charset::Utf8 : con::Charset::Cp437);
  }
  startClock(terminal, secondsAllowed(options, caller), options.secondsPerMinute);
  char programName[] = "quorvalis-door";
  char* magazineArgv[] = {programName, nullptr};
  runMagazine(1, magazineArgv);
}

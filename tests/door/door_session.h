// The door started as a BBS starts it: a drop file written for the caller,
// one end of a socket pair inherited under the handle the drop file names,
// and the test at the other end, as the BBS's telnet connection to the
// caller's terminal. What the door sends is taken out of telnet (255
// doubled), read as code page 437 or UTF-8, and fed to an emulator.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/telnet.h"
#include "tests/support/child.h"
#include "tests/support/temp_folder.h"
#include "tests/terminal/emulator.h"
#include "tests/terminal/pty_session.h"

// The descriptor the door inherits the socket under, and line 2 says.
constexpr int kDoorSocketFd = 10;

// A DOOR32.SYS for a telnet caller on kDoorSocketFd.
std::string door32(const std::string& alias = "Ada Lovelace", int minutes = 30, int emulation = 1, int node = 3,
                   int commType = 2);

// The 52 lines of a DOOR.SYS for Grace Hopper, alias "Amazing Grace", on
// COM1: with the fields the door reads filled in (the minutes left follow
// the seconds); and drop-file lines joined with their line ends.
std::vector<std::string> doorSysFields(int node, int secondsLeft, const std::string& graphics = "GR");
std::string dropFileLines(const std::vector<std::string>& fields, const char* end = "\r\n");

struct DoorStart {
  std::string dropFile;                // its contents; empty: no drop file (give --stdio)
  std::string dropName = "DOOR32.SYS";
  std::vector<std::string> options;    // before the drop file
  bool screenIsCp437 = true;           // how the test's terminal reads the door's bytes
  std::string workingFolder;           // the door's current folder; empty: the session's own
  bool socketOnStdio = false;          // the socket is also standard input and output (inetd)
  bool smallSocket = false;            // a few kilobytes fill the socket: a caller that stops reading stalls the door
  std::vector<int> ignoredSignals;     // the dispositions and the mask a careless parent leaves the door
  std::vector<int> blockedSignals;
  int handle = -1;                     // when set, the door inherits this descriptor as its handle, not the socket
  bool inputClosed = false;            // standard input is closed, not /dev/null
  std::string inputFrom;               // standard input from this file (/dev/zero), standard output the socket
  bool flooded = false;                // the caller's side sends zero bytes as fast as the socket takes them
  long fileLimit = 0;                  // when set, no file may grow past this many bytes (SIGXFSZ at its default)
  int screenRows = 26;                 // the test's terminal: one row below the screen, for the way out
};

// A door on the socket with these options and this DOOR32.SYS (empty: none).
DoorStart onSocket(const std::string& dropFile, const std::vector<std::string>& options, bool screenIsCp437);

class DoorSession {
 public:
  explicit DoorSession(const DoorStart& start);
  ~DoorSession();

  bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
  bool waitForText(const std::string& text, int timeoutMs = 10000);
  // Keys as the caller's terminal types them; telnet doubles 255.
  void type(const std::string& keys);
  void sendRaw(const std::string& bytes);  // telnet commands as they are
  void dropCarrier();                      // the connection closes
  void stopReading();                      // the caller's side reads no more: the door's writes fail
  void signal(int sig);
  Ending waitForEnd(int timeoutMs = 10000);
  Ending waitForEndWithoutReading(int timeoutMs);  // the caller's terminal has stalled
  // True when the door's end of the socket is closed everywhere: nothing
  // of the door (no process it left behind) still holds it.
  bool socketReleased(int timeoutMs = 3000);

  Emulator& emulator() { return emulator_; }
  const std::string& received() const { return received_; }  // as sent, telnet included
  const std::string& terminalBytes() const { return terminalBytes_; }  // what the terminal got: telnet taken out
  std::string errors();                                       // the door's standard error
  const TempFolder& folder() const { return folder_; }
  pid_t pid() const { return pid_; }

 private:
  void pump(int timeoutMs);
  void drainAfterEnd();
  TempFolder folder_;
  int socket_ = -1;
  int errors_ = -1;
  pid_t pid_ = -1;
  bool cp437_ = true;
  Emulator emulator_;
  std::string received_;
  std::string terminalBytes_;
  std::string errorText_;
  con::TelnetFilter telnet_;  // the BBS's side of the connection
  Ending ending_;
  std::thread flood_;
  std::atomic<bool> stopFlood_{false};
};

// The door's path, from the build.
const char* doorPath();

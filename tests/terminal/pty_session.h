// A program run in a pseudo-terminal of its own, as a shell runs a job:
// a session leader holds the terminal and waits for the program, which runs
// in the foreground process group (so Ctrl-C, Ctrl-Z and SIGWINCH reach it
// as they would from a shell). What the program writes is fed to an
// emulator; the test keeps the terminal's far end to read its mode.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/terminal/emulator.h"

class PtySession {
 public:
  // Starts argv[0] with the environment of the test and the overrides
  // ("NAME=value" sets, "NAME" alone removes), in a terminal of the given
  // size. Not controlling: the terminal is only the program's standard
  // input and output, in a session without a controlling terminal, as a
  // relay that opens a pseudo-terminal for a program starts it.
  PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int rows,
             int columns, bool controlling = true);
  ~PtySession();

  // Feeds the emulator with what arrived until the condition holds or the
  // time is up; true when it held.
  bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
  // Writes the bytes, reading what the program draws meanwhile, so that a
  // program blocked on its output cannot block the test. Stops early when
  // the program ended or took nothing for ten seconds; gives the bytes written.
  std::size_t send(const std::string& bytes);
  // Writes what the terminal has room for without reading anything, as a
  // terminal that stopped reading does; gives the bytes written.
  std::size_t sendWithoutReading(const std::string& bytes);
  void resize(int rows, int columns);
  void hangUp();  // closes the terminal's near end, as a terminal window closing does
  // Waits until the program ended, reading its output meanwhile.
  Ending waitForEnd(int timeoutMs = 10000);
  bool stopped() const;  // the program is stopped (by Ctrl-Z)
  bool hasEnded();       // the program ended (without waiting)

  struct termios mode() const;  // the terminal's mode now
  struct termios modeAtStart() const { return start_; }
  pid_t program() const { return program_; }
  Emulator& emulator() { return emulator_; }
  const std::string& output() const { return output_; }

 private:
  void pump(int timeoutMs);
  void readEnding();
  int master_ = -1;
  int slave_ = -1;
  int report_ = -1;  // the leader reports the program's pid, then how it ended
  pid_t leader_ = -1;
  pid_t program_ = -1;
  struct termios start_ {};
  Emulator emulator_;
  std::string output_;
  Ending ending_;
};

// A program run with standard input and output as pipes, as a script runs
// it: the input written whole and closed, everything it wrote, and its
// status (128 plus the signal's number when a signal ended it).
struct PipeRun {
  std::string output;
  int status = -1;
};
PipeRun runOverPipes(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     const std::string& input);

// True when two modes agree in everything a program may change.
bool sameMode(const struct termios& a, const struct termios& b);

// What the descriptor has for reading within the time (a descriptor of -1
// only waits it out); empty when nothing came.
std::string readWithin(int fd, int timeoutMs);

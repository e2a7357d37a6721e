// The real terminal: the console's backend over a pair of file descriptors.
//
// The only room that touches file descriptors, terminal modes and signals.
// When both descriptors are terminals it puts the terminal in raw mode (no
// echo, no line editing, keys one at a time; Ctrl-C, Ctrl-\ and Ctrl-Z stay
// signals), checks its size, redraws on SIGWINCH and restores the mode on
// every way out. Otherwise (pipes, a socket) it draws and decodes keys the
// same way over the descriptors as they are, for a screen of 80 by 25.
// Over telnet the size is the one the caller reports (80 by 25 until it
// does), and a new report is taken as a resize.
//
// Before every blocking key read, and before a file operation that may take
// a while (show), it brings the terminal up to date with the console's grid
// (render.h) and decodes what arrives (keys.h), waiting at most the escape
// delay for a sequence to complete. The key-waiting test reads only what
// had arrived when it first looked after a wait, so that a flood of input
// (a caller's, /dev/zero) cannot hold a flush for ever. Ctrl-L redraws the
// whole screen.
#pragma once
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "console/render.h"
#include "console/telnet.h"

namespace con {

// The words for a terminal too small for the screen, given the size seen.
using TooSmallText = std::string (*)(int columns, int rows);
// Words that name no program, for a program that gives none of its own.
std::string plainTooSmallText(int columns, int rows);

struct TerminalSettings {
  RenderOptions render;
  int escapeDelayMs = kDefaultEscapeDelayMs;
  bool rawCp437Input = false;  // typed bytes 128..255 are code page 437 (with the cp437 charset)
  // The descriptors carry raw telnet (a BBS's socket): commands are taken
  // out of the input and every byte 255 sent is doubled. With answers, the
  // program owns the connection and replies to option requests (telnet.h).
  bool telnet = false;
  bool telnetAnswers = false;
  // Nothing in the environment says which colours the terminal keeps: it
  // is asked at the start (kColourQuestion), and 24-bit colour is taken
  // when it answers that it keeps them.
  bool askColours = false;
  // The words shown instead of the screen while the terminal is smaller
  // than 80 by 25, naming the size seen; the program's own.
  TooSmallText tooSmallText = plainTooSmallText;
};

// The settings from the environment. The program's own variables, named by
// its prefix (PREFIX_COLOR: 24bit, 256, 16, palette; PREFIX_CHARSET: utf8, cp437;
// PREFIX_ESCDELAY: milliseconds), override what COLORTERM and TERM suggest;
// a value not understood is ignored. When neither the COLOR variable nor
// COLORTERM says, the colours guessed from TERM stand until the terminal
// has been asked. lookup is getenv or a test's stand-in.
using EnvironmentLookup = const char* (*)(const char* name);
TerminalSettings settingsFromEnvironment(EnvironmentLookup lookup, const char* prefix);

// The question: a 24-bit colour set and asked back (a status string
// request of the graphic rendition), the colours reset, then the device
// attributes asked, which every terminal answers: once that answer is in,
// the answer to the first has come or never will.
extern const char kColourQuestion[];
constexpr int kColourQuestionMs = 1000;  // no answer by then: the guess stays
bool colourAnswerComplete(const std::string& answer);
// True when the answer reports the 24-bit colour as it was set.
bool colourAnswerKeepsRgb(const std::string& answer);

// True when TERM says the terminal shows no colour (dumb), or there is no
// TERM while the output is a terminal, and no COLOR variable of the program
// that is understood says to draw all the same.
bool terminalShowsNoColour(EnvironmentLookup lookup, const char* prefix, bool outputIsTerminal);

// Called from a key wait once the clock reached the deadline (a time
// limit). It may draw, read keys (a later deadline set first) or end the
// program; when it returns, the wait goes on.
using DeadlineHandler = void (*)(Console& console);

// Opens /dev/null on any of descriptors 0, 1 and 2 that the parent left
// closed; called first thing, before anything else takes a descriptor (a
// pipe would take the closed one's number). A closed input is then the end
// of input, and a closed output takes what is written.
void openStandardDescriptors();

// The clock deadlines are given in: milliseconds of CLOCK_MONOTONIC.
long long monotonicMs();

class TerminalBackend : public Backend {
 public:
  TerminalBackend(int inFd, int outFd, const TerminalSettings& settings);

  // Takes the terminal: raw mode when both descriptors are terminals, the
  // signal handlers, autowrap off; asks the terminal's colours when the
  // settings say to. Drawing begins at the first key read. Only one
  // backend may be started in a process.
  void start();

  int readKey(Console& console) override;
  bool keyWaiting(Console& console) override;
  void show(Console& console) override;
  void fileWritten(int fd) override;
  // Draws the last screen, restores the terminal and ends the process.
  [[noreturn]] void exit(Console& console, int status) override;

  // The next key wait that reaches the time (monotonicMs) calls the
  // handler, once; a new deadline replaces the old. The program's loops
  // need not know.
  void setDeadline(long long atMs, DeadlineHandler handler);

  // Asks the terminal something it answers in its input (a cursor position
  // report): sends the question and collects what arrives, telnet commands
  // taken out, until complete says the answer is there, the time is up or
  // 256 bytes came. Before the first key read; nothing of it becomes a key,
  // nor does a cursor position report that comes after the time.
  std::string ask(const std::string& question, bool (*complete)(const std::string& reply), int timeoutMs);
  // Another character set for drawing and typing, before anything is drawn.
  void useCharset(Charset charset);

 private:
  void handleSignals();
  void drawWholeNext();
  std::string awaitAnswer(const std::string& question, bool (*complete)(const std::string& reply), int timeoutMs,
                          bool keepKeys);
  void askColours();
  void querySize();
  void takeReportedSize();
  void dropUnseenKeys();
  void present(Console& console);
  void waitForInput(int timeoutMs);
  std::size_t readInput();
  void decodeInput(const std::string& data);
  std::size_t readFiltered(std::string& data);
  void noteElapsedTime();
  int msToWait() const;
  bool meetDeadline(Console& console);
  bool haveKey() const { return next_ < keys_.size(); }
  void send(const std::string& bytes);
  void sendAsIs(const char* bytes, std::size_t length);
  [[noreturn]] void finish(int status);

  int inFd_;
  int outFd_;
  TerminalSettings settings_;
  bool terminal_ = false;  // both descriptors are terminals: modes, size and resize apply
  KeyDecoder decoder_;
  TelnetFilter telnet_;
  std::string keys_;       // decoded key bytes not yet read
  std::size_t next_ = 0;
  bool scanCodeNext_ = false;     // the last key byte read began an extended key
  bool lookedSinceWait_ = false;  // keyWaiting has looked at the input since the last wait
  std::size_t unreadBudget_ = 0;  // how much more of the input keyWaiting may read before the next wait
  Renderer renderer_;
  bool overwritten_ = false;  // a file written to the screen: the next frame is drawn whole
  bool tooSmall_ = false;
  bool messageShown_ = false;
  int columns_ = kColumns;
  int rows_ = kRows;
  bool endOfInput_ = false;
  long long lastTimeMs_ = 0;
  long long deadlineMs_ = 0;
  DeadlineHandler deadlineHandler_ = nullptr;
};

}  // namespace con

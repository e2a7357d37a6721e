// The program on a real terminal: run in a pseudo-terminal, its output read
// through libvterm, what the terminal shows compared with the console's
// grid (drawn by the same code on a console of the test's own), in each
// colour mode, after resizes, with keys in the forms terminals send; and the
// terminal's mode as it was after every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted.h"
#include "tests/terminal/demo_screens.h"
#include "tests/terminal/pty_session.h"
#include "tests/support/case_name.h"

namespace {

using con::ColourMode;

const char* colourSetting(ColourMode mode) {
  return mode == ColourMode::Direct       ? "24bit"
         : mode == ColourMode::Palette256 ? "256"
         : mode == ColourMode::VgaPalette ? "palette"
                                          : "16";
}

// The demo's console, drawn in the test: the same calls, the same grid.
class Mirror {
 public:
  Mirror() {
    console_.backend = &backend_;
    previous_ = con::install(&console_);
    drawDemoScreen(0);
  }
  ~Mirror() { con::install(previous_); }
  void screen(int n) { drawDemoScreen(n); }
  void key(int k) { echoKey(k); }
  const con::Grid& grid() const { return console_.grid; }

 private:
  con::Console console_;
  con::ScriptedBackend backend_{{}};
  con::Console* previous_ = nullptr;
};

std::vector<std::string> demo() { return {TERMINAL_DEMO_PATH}; }

std::vector<std::string> settings(ColourMode mode) {
  // A long escape delay, so that a sequence written in two pieces stays
  // whole however slowly the test runs; the lone ESC waits it out.
  return {"TERM=xterm-256color", std::string("QUORVALIS_COLOR=") + colourSetting(mode), "QUORVALIS_ESCDELAY=500"};
}

// Waits until the terminal shows the grid, and says what differs if it never does.
::testing::AssertionResult shows(PtySession& s, const con::Grid& g, ColourMode mode, bool cursor = true) {
  if (s.waitFor([&] { return s.emulator().differences(g, mode, cursor).empty(); }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << s.emulator().differences(g, mode, cursor);
}

::testing::AssertionResult showsText(PtySession& s, const std::string& text) {
  if (s.waitFor([&] { return s.emulator().allText().find(text) != std::string::npos; }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no \"" << text << "\" in\n" << s.emulator().allText();
}

class DemoOnTerminal : public ::testing::TestWithParam<ColourMode> {};

TEST_P(DemoOnTerminal, ShowsEveryGlyphAndColourThroughKeysAndResizes) {
  ColourMode mode = GetParam();
  PtySession s(demo(), settings(mode), 25, 80);
  Mirror m;
  ASSERT_TRUE(shows(s, m.grid(), mode)) << "every glyph in every attribute";

  s.send("n");
  m.screen(1);
  ASSERT_TRUE(shows(s, m.grid(), mode)) << "a screen of the stream format";

  // Keys as terminals send them, one write each, and one split in two.
  struct Typed {
    std::string bytes;
    std::vector<int> keys;
  };
  const Typed typed[] = {
      {"\x1bOP", {0, 59}}, {"\x1b[6~", {0, 81}}, {"\x1b[1;5A", {0, 72}}, {"\x1b[V", {0, 73}},
      {"\xc3\xa9", {0x82}}, {"\r", {13}}, {"\x7f", {8}}, {"\x1b[99~", {}}, {"\x1b", {27}},
  };
  for (const Typed& t : typed) {
    s.send(t.bytes);
    for (int k : t.keys) m.key(k);
    ASSERT_TRUE(shows(s, m.grid(), mode)) << "after a key";
  }
  s.send("\x1b[2");
  s.waitFor([] { return false; }, 10);
  s.send("4~");
  m.key(0), m.key(134);
  ASSERT_TRUE(shows(s, m.grid(), mode)) << "F12 in two writes";

  // A larger terminal: garbled first, then redrawn whole at the top left.
  s.emulator().feed("\x1b[0m\x1b[2J");
  s.resize(30, 100);
  ASSERT_TRUE(shows(s, m.grid(), mode)) << "after growing to 100 by 30";

  s.resize(20, 60);
  ASSERT_TRUE(showsText(s, "60 columns and 20 rows")) << "too small";
  s.resize(25, 80);
  ASSERT_TRUE(shows(s, m.grid(), mode)) << "back at 80 by 25";

  s.send("q");
  Ending e = s.waitForEnd();
  EXPECT_TRUE(e.ended && e.exited && e.status == 0) << e.status << " " << e.signal;
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart()));
}

INSTANTIATE_TEST_SUITE_P(Modes, DemoOnTerminal,
                         ::testing::Values(ColourMode::Direct, ColourMode::Palette256, ColourMode::Ansi16,
                                           ColourMode::VgaPalette),
                         [](const auto& info) { return std::string("colours_") + colourSetting(info.param); });

// --- the colours, asked of the terminal ---------------------------------------

// Neither QUORVALIS_COLOR nor COLORTERM says: the terminal is asked (a
// device attributes request ends the question, since every terminal
// answers that), and one that says it keeps 24-bit colours gets them.
struct ColourQuestion {
  const char* name;
  std::vector<std::string> environment;
  bool asked;       // the program asks the terminal
  bool answers;     // the terminal answers
  ColourMode mode;  // what the program then draws in
};

void PrintTo(const ColourQuestion& c, std::ostream* out) { *out << c.name; }

class ColoursAsked : public ::testing::TestWithParam<ColourQuestion> {};

TEST_P(ColoursAsked, ExactColoursForATerminalThatAnswersAndTheKeysTypedMeanwhile) {
  const ColourQuestion& c = GetParam();
  std::vector<std::string> environment = c.environment;
  environment.push_back("QUORVALIS_ESCDELAY=500");
  PtySession s(demo(), environment, 25, 80);
  const std::string question = "\x1b[c";
  Mirror m;
  if (c.asked) {
    ASSERT_TRUE(s.waitFor([&] { return s.output().find(question) != std::string::npos; })) << "never asked";
    // A key typed while the program waits for the answer is not lost.
    s.send("x" + (c.answers ? s.emulator().replies() : std::string()));
  } else {
    ASSERT_TRUE(shows(s, m.grid(), c.mode));
    s.send("x");
  }
  m.key('x');
  ASSERT_TRUE(shows(s, m.grid(), c.mode));
  EXPECT_EQ(s.output().find(question) != std::string::npos, c.asked);
  s.send("q");
  Ending e = s.waitForEnd();
  EXPECT_TRUE(e.ended && e.exited && e.status == 0) << e.status << " " << e.signal;
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart()));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ColoursAsked,
    ::testing::Values(
        ColourQuestion{"answers", {"TERM=xterm", "COLORTERM", "QUORVALIS_COLOR"}, true, true, ColourMode::Direct},
        ColourQuestion{"stays_silent", {"TERM=xterm-256color", "COLORTERM", "QUORVALIS_COLOR"}, true, false,
                       ColourMode::Palette256},
        ColourQuestion{"colorterm_says", {"TERM=xterm", "COLORTERM=truecolor", "QUORVALIS_COLOR"}, false, false,
                       ColourMode::Direct},
        ColourQuestion{"setting_says", {"TERM=xterm", "COLORTERM", "QUORVALIS_COLOR=16"}, false, false,
                       ColourMode::Ansi16}),
    CaseName());

// --- ways out ----------------------------------------------------------------

struct WayOut {
  const char* name;
  std::string keys;  // typed, or
  int signal;        // sent to the program
  bool exits;        // ends by exit (status 0) rather than by the signal
};

// Every way out: the program's own, the terminal's Ctrl-C and Ctrl-\, and
// the signals that end it.
const WayOut kWaysOut[] = {
    {"exit", "q", 0, true},          {"ctrl_c", "\x03", 0, false}, {"ctrl_backslash", "\x1c", 0, false},
    {"sigterm", "", SIGTERM, false}, {"sighup", "", SIGHUP, false},
};

class WaysOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, LeaveTheTerminalAsItWasWithTheLastScreenShown) {
  const WayOut& w = GetParam();
  PtySession s(demo(), settings(ColourMode::Direct), 30, 80);
  Mirror m;
  ASSERT_TRUE(shows(s, m.grid(), ColourMode::Direct));
  EXPECT_FALSE(sameMode(s.mode(), s.modeAtStart())) << "raw mode while running";
  if (!w.keys.empty()) s.send(w.keys);
  if (w.signal) kill(s.program(), w.signal);
  Ending e = s.waitForEnd();
  ASSERT_TRUE(e.ended) << w.name;
  if (w.exits)
    EXPECT_TRUE(e.exited && e.status == 0) << w.name << ": status " << e.status << " signal " << e.signal;
  else
    EXPECT_EQ(e.signal, w.signal ? w.signal : (w.keys == "\x03" ? SIGINT : SIGQUIT)) << w.name;
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart())) << w.name;
  EXPECT_EQ(s.emulator().differences(m.grid(), ColourMode::Direct, false), "") << w.name;
  EXPECT_EQ(s.emulator().cursorRow(), 26) << w.name << ": the prompt comes below the screen";
  EXPECT_EQ(s.emulator().cursorColumn(), 1) << w.name;
}

INSTANTIATE_TEST_SUITE_P(Terminal, WaysOut,
                         ::testing::ValuesIn(kWaysOut),
                         CaseName());

TEST(TerminalWayOut, HangUpEndsAtOnce) {
  PtySession s(demo(), settings(ColourMode::Direct), 25, 80);
  Mirror m;
  ASSERT_TRUE(shows(s, m.grid(), ColourMode::Direct));
  s.hangUp();
  Ending e = s.waitForEnd(5000);
  ASSERT_TRUE(e.ended) << "still running after the terminal went away";
  EXPECT_TRUE((e.exited && e.status == 0) || e.signal == SIGHUP) << e.status << " " << e.signal;
}

TEST(TerminalWayOut, CtrlZRestoresThenTakesTheTerminalBackAndRedraws) {
  PtySession s(demo(), settings(ColourMode::Direct), 30, 80);
  Mirror m;
  ASSERT_TRUE(shows(s, m.grid(), ColourMode::Direct));
  s.send("\x1a");
  ASSERT_TRUE(s.waitFor([&] { return s.stopped() && s.emulator().cursorRow() == 26; }))
      << "not stopped with the cursor below the screen";
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart())) << "the mode is put back while stopped";

  s.emulator().feed("\x1b[0m\x1b[2Jthe shell wrote here");
  kill(s.program(), SIGCONT);
  ASSERT_TRUE(shows(s, m.grid(), ColourMode::Direct)) << "redrawn on the way on";
  EXPECT_FALSE(sameMode(s.mode(), s.modeAtStart())) << "raw mode again";
  s.send("x");
  m.key('x');
  ASSERT_TRUE(shows(s, m.grid(), ColourMode::Direct)) << "keys read again";
  s.send("q");
  Ending e = s.waitForEnd();
  EXPECT_TRUE(e.exited && e.status == 0);
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart()));
}

// --- the VGA palette ----------------------------------------------------------

// QUORVALIS_COLOR=palette: the terminal's sixteen colours are set to the
// VGA card's when the program takes the terminal, by their ANSI numbers,
// and put back (OSC 104) on every way out.
const std::string kPaletteSet =
    "\x1b]4;0;rgb:00/00/00\x1b\\\x1b]4;1;rgb:aa/00/00\x1b\\\x1b]4;2;rgb:00/aa/00\x1b\\\x1b]4;3;rgb:aa/55/00\x1b\\"
    "\x1b]4;4;rgb:00/00/aa\x1b\\\x1b]4;5;rgb:aa/00/aa\x1b\\\x1b]4;6;rgb:00/aa/aa\x1b\\\x1b]4;7;rgb:aa/aa/aa\x1b\\"
    "\x1b]4;8;rgb:55/55/55\x1b\\\x1b]4;9;rgb:ff/55/55\x1b\\\x1b]4;10;rgb:55/ff/55\x1b\\\x1b]4;11;rgb:ff/ff/55\x1b\\"
    "\x1b]4;12;rgb:55/55/ff\x1b\\\x1b]4;13;rgb:ff/55/ff\x1b\\\x1b]4;14;rgb:55/ff/ff\x1b\\\x1b]4;15;rgb:ff/ff/ff\x1b\\";
const std::string kPaletteBack = "\x1b]104\x1b\\";

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The terminal's palette at the end of the output: the VGA's set (and how
// many times), or the terminal's own put back after the last setting.
::testing::AssertionResult paletteIsBack(const std::string& output, std::size_t timesSet) {
  std::size_t set = output.rfind(kPaletteSet), back = output.rfind(kPaletteBack);
  if (occurrences(output, kPaletteSet) != timesSet)
    return ::testing::AssertionFailure() << "the palette set " << occurrences(output, kPaletteSet) << " times";
  if (back == std::string::npos || (set != std::string::npos && back < set))
    return ::testing::AssertionFailure() << "the terminal's palette not put back";
  return ::testing::AssertionSuccess();
}

class PaletteWaysOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(PaletteWaysOut, PutTheTerminalsOwnColoursBack) {
  const WayOut& w = GetParam();
  PtySession s(demo(), settings(ColourMode::VgaPalette), 30, 80);
  Mirror m;
  ASSERT_TRUE(shows(s, m.grid(), ColourMode::VgaPalette));
  std::size_t set = s.output().find(kPaletteSet);
  ASSERT_NE(set, std::string::npos) << "the palette is not set";
  EXPECT_LT(set, s.output().find("\x1b[H")) << "set before the first frame";
  EXPECT_EQ(s.output().find(kPaletteBack), std::string::npos) << "put back while running";
  if (!w.keys.empty()) s.send(w.keys);
  if (w.signal) kill(s.program(), w.signal);
  Ending e = s.waitForEnd();
  ASSERT_TRUE(e.ended) << w.name;
  EXPECT_EQ(e.exited, w.exits) << w.name;
  EXPECT_TRUE(paletteIsBack(s.output(), 1)) << w.name;
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart())) << w.name;
}

INSTANTIATE_TEST_SUITE_P(Terminal, PaletteWaysOut,
                         ::testing::ValuesIn(kWaysOut),
                         CaseName());

// Stopped, the shell gets the terminal's own colours; taken back, the VGA's
// again, and the screen redrawn in them.
TEST(PaletteWayOut, CtrlZPutsThePaletteBackAndFgSetsItAgain) {
  PtySession s(demo(), settings(ColourMode::VgaPalette), 30, 80);
  Mirror m;
  ASSERT_TRUE(shows(s, m.grid(), ColourMode::VgaPalette));
  s.send("\x1a");
  ASSERT_TRUE(s.waitFor([&] { return s.stopped() && s.emulator().cursorRow() == 26; })) << "not stopped";
  EXPECT_TRUE(paletteIsBack(s.output(), 1)) << "while stopped";
  s.emulator().feed("\x1b[0m\x1b[2Jthe shell wrote here");
  kill(s.program(), SIGCONT);
  ASSERT_TRUE(shows(s, m.grid(), ColourMode::VgaPalette)) << "redrawn on the way on";
  EXPECT_EQ(occurrences(s.output(), kPaletteSet), 2u) << "set again";
  EXPECT_GT(s.output().rfind(kPaletteSet), s.output().rfind(kPaletteBack)) << "set again after it was put back";
  s.send("q");
  Ending e = s.waitForEnd();
  EXPECT_TRUE(e.exited && e.status == 0);
  EXPECT_TRUE(paletteIsBack(s.output(), 2)) << "at the end";
}

// Over pipes the same bytes go out: set first, put back last.
TEST(PaletteWayOut, EndOfInputOverPipesPutsItBack) {
  PipeRun run = runOverPipes(demo(), {"QUORVALIS_COLOR=palette"}, "n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find("\x1b[?7l" + kPaletteSet), 0u) << "the palette set as the terminal is taken";
  EXPECT_TRUE(paletteIsBack(run.output, 1));
  const std::string leave = "\x1b[0m\x1b[?7h" + kPaletteBack + "\x1b[25H\r\n";
  ASSERT_GE(run.output.size(), leave.size());
  EXPECT_EQ(run.output.substr(run.output.size() - leave.size()), leave) << "ends with the way-out sequence";
}

// --- not a terminal --------------------------------------------------------

TEST(NotATerminal, DrawsAndDecodesKeysOverPipes) {
  PipeRun run = runOverPipes(demo(), {"QUORVALIS_COLOR=256"}, "\x1bOPn\x1b[6~q");
  EXPECT_EQ(run.status, 0);
  Mirror m;
  m.key(0), m.key(59);
  m.screen(1);
  m.key(0), m.key(81);
  Emulator e(30, 80);
  e.feed(run.output);
  EXPECT_EQ(e.differences(m.grid(), ColourMode::Palette256, false), "");
  const std::string leave = "\x1b[0m\x1b[?7h\x1b[25H\r\n";
  ASSERT_GE(run.output.size(), leave.size());
  EXPECT_EQ(run.output.substr(run.output.size() - leave.size()), leave) << "ends with the way-out sequence";
}

TEST(NotATerminal, EndOfInputEndsAtOnceWithTheScreenShown) {
  PipeRun run = runOverPipes(demo(), {"QUORVALIS_COLOR=24bit"}, "");
  EXPECT_EQ(run.status, 0);
  Mirror m;
  Emulator e(30, 80);
  e.feed(run.output);
  EXPECT_EQ(e.differences(m.grid(), ColourMode::Direct, false), "");
}

}  // namespace

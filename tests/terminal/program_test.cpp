// The program itself on a real terminal: started in a pseudo-terminal, read
// through libvterm, it shows at each key what the same program shows on the
// scripted console given the same keys. A terminal whose TERM says it shows
// no colour is refused; over pipes the program draws as it would.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/scripted.h"
#include "tests/magazine/magazine_test.h"
#include "tests/support/case_name.h"
#include "tests/terminal/pty_session.h"

namespace {

struct Step {
  std::string typed;   // what a terminal sends
  std::string pcKeys;  // the key bytes the program should read
};

TEST(ProgramOnTerminal, ShowsWhatTheScriptedConsoleShowsAtEveryKey) {
  const std::vector<Step> steps = {
      {" ", " "}, {" ", " "}, {"\x1bOP", std::string("\0;", 2)}, {"\x1b", "\x1b"},
      {"E", "E"}, {"\x1b", "\x1b"}, {"I", "I"},
  };
  std::vector<std::string> batches;
  for (const Step& s : steps) batches.push_back(s.pcKeys);
  con::ScriptResult expected = qvtest::runProgram({}, batches);
  ASSERT_TRUE(expected.exited);
  ASSERT_EQ(expected.snapshots.size(), steps.size() + 1);

  PtySession s({QUORVALIS_PATH}, {"TERM=xterm-256color", "COLORTERM=truecolor", "QUORVALIS_ESCDELAY=100"}, 30, 80);
  for (std::size_t i = 0; i <= steps.size(); ++i) {
    const con::Grid& want = expected.snapshots[i].grid;
    bool cursor = i < steps.size();  // the last: the cursor has gone below the screen
    bool same = s.waitFor([&] { return s.emulator().differences(want, con::ColourMode::Direct, cursor).empty(); });
    ASSERT_TRUE(same) << "at key " << i << ":\n" << s.emulator().differences(want, con::ColourMode::Direct, cursor);
    if (i < steps.size()) s.send(steps[i].typed);
  }
  Ending e = s.waitForEnd();
  EXPECT_TRUE(e.ended && e.exited && e.status == 0) << e.status << " " << e.signal;
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart()));
  EXPECT_EQ(s.emulator().cursorRow(), 26);
}

// The cover, as the program shows it at its first wait.
con::Grid cover() { return qvtest::runProgram({}, {}).snapshots.at(0).grid; }

// A terminal that says it shows no colour (TERM=dumb, or no TERM at all):
// one line on standard error (here the terminal), status 1, the terminal
// left as it was; QUORVALIS_COLOR, when it is understood, overrides.
struct TermCase {
  const char* name;
  std::vector<std::string> environment;
  bool refused;
};

void PrintTo(const TermCase& c, std::ostream* out) { *out << c.name; }

class ProgramOnTerminalSaying : public ::testing::TestWithParam<TermCase> {};

TEST_P(ProgramOnTerminalSaying, RefusesATerminalWithoutColourUnlessTold) {
  const TermCase& c = GetParam();
  std::vector<std::string> environment = c.environment;
  environment.push_back("COLORTERM");
  PtySession s({"/bin/sh", "-c", "exec \"$0\" 2>&1", QUORVALIS_PATH}, environment, 25, 80);
  if (c.refused) {
    Ending e = s.waitForEnd();
    EXPECT_TRUE(e.ended && e.exited && e.status == 1) << e.status << " " << e.signal;
    const std::string& out = s.output();
    EXPECT_NE(out.find("needs a terminal that shows ANSI colour"), std::string::npos) << out.substr(0, 300);
    EXPECT_NE(out.find("QUORVALIS_COLOR"), std::string::npos) << out.substr(0, 300);
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "escape sequences sent";
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out.substr(0, 300);
  } else {
    con::Grid want = cover();
    EXPECT_TRUE(s.waitFor([&] { return s.emulator().differences(want, con::ColourMode::Ansi16).empty(); }))
        << s.emulator().differences(want, con::ColourMode::Ansi16);
    kill(s.program(), SIGTERM);
    EXPECT_EQ(s.waitForEnd().signal, SIGTERM);
  }
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart()));
}

INSTANTIATE_TEST_SUITE_P(
    Terms, ProgramOnTerminalSaying,
    ::testing::Values(TermCase{"dumb", {"TERM=dumb", "QUORVALIS_COLOR"}, true},
                      TermCase{"nothing", {"TERM", "QUORVALIS_COLOR"}, true},
                      TermCase{"dumb_and_a_setting_not_understood", {"TERM=dumb", "QUORVALIS_COLOR=lots"}, true},
                      TermCase{"dumb_and_told_16_colours", {"TERM=dumb", "QUORVALIS_COLOR=16"}, false}),
    CaseName());

// QUORVALIS_COLOR=palette: the reader sets the terminal's sixteen colours
// to the VGA card's once, before the first screen, draws in the sixteen,
// and puts the terminal's own back as it leaves.
TEST(ProgramOnTerminal, ThePaletteModeSetsTheVgaColoursOnceAndPutsThemBack) {
  PtySession s({QUORVALIS_PATH, "/0"}, {"TERM=xterm", "COLORTERM", "QUORVALIS_COLOR=palette"}, 25, 80);
  con::ScriptResult expected = qvtest::runProgram({"/0"}, {});
  const con::Grid& pageOne = expected.snapshots.at(0).grid;
  ASSERT_TRUE(s.waitFor([&] { return s.emulator().differences(pageOne, con::ColourMode::VgaPalette).empty(); }))
      << s.emulator().differences(pageOne, con::ColourMode::VgaPalette);
  const std::string set = "\x1b]4;0;rgb:00/00/00\x1b\\", brown = "\x1b]4;3;rgb:aa/55/00\x1b\\",
                    white = "\x1b]4;15;rgb:ff/ff/ff\x1b\\", back = "\x1b]104\x1b\\";
  const std::string shown = s.output();
  EXPECT_EQ(shown.find("\x1b[?7l" + set), 0u) << "the palette set first";
  EXPECT_NE(shown.find(brown), std::string::npos);
  EXPECT_LT(shown.find(white), shown.find("\x1b[H")) << "all sixteen before the first screen";
  EXPECT_EQ(shown.find(set, shown.find(set) + 1), std::string::npos) << "set once";
  EXPECT_EQ(shown.find(back), std::string::npos) << "put back while running";
  EXPECT_EQ(shown.find("38;2;"), std::string::npos) << "24-bit colours sent";
  s.send("I");
  Ending e = s.waitForEnd();
  EXPECT_TRUE(e.ended && e.exited && e.status == 0) << e.status << " " << e.signal;
  std::size_t putBack = s.output().rfind(back);
  EXPECT_TRUE(putBack != std::string::npos && putBack > s.output().rfind(set)) << "the terminal's own colours put back";
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart()));
}

// A capture made in a script, with no TERM: keys piped in at once count as
// typed ahead and are dropped at the cover, and the output shows the cover.
TEST(ProgramOverPipes, KeysPipedInAtOnceCaptureTheCover) {
  PipeRun run = runOverPipes({QUORVALIS_PATH}, {"TERM", "COLORTERM", "QUORVALIS_COLOR"}, "E\x1bI");
  EXPECT_EQ(run.status, 0);
  Emulator e(30, 80);
  e.feed(run.output);
  EXPECT_EQ(e.differences(cover(), con::ColourMode::Ansi16, false), "");
}

}  // namespace

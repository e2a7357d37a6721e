// The program itself on a real terminal: started in a pseudo-terminal, read
// through libvterm, it shows at each key what the same program shows on the
// scripted console given the same keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scripted.h"
#include "shell/entry.h"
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
  con::ScriptResult expected = con::runScripted(
      [] {
        char name[] = "quorvalis";
        char* argv[] = {name, nullptr};
        runMagazine(1, argv);
      },
      batches);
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

}  // namespace

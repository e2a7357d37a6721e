// The door on standard input and output in a pseudo-terminal, as sshd or
// a BBS running stdio doors starts it, or a relay on a pseudo-terminal
// that is not the door's controlling one: the same screens as the reader,
// the terminal's mode put back, a hang-up ending it; DOOR.SYS callers too.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "tests/door/door_session.h"
#include "tests/door/door_walk.h"
#include "tests/terminal/pty_session.h"

namespace {

const std::vector<std::string> kEnvironment = {"TERM=xterm-256color"};

void walkPty(PtySession& s, const std::vector<Step>& steps, bool endsReader) {
  std::vector<con::Grid> want = readerScreens(steps, true);
  ASSERT_EQ(want.size(), steps.size() + 1);
  for (std::size_t i = 0; i <= steps.size(); ++i) {
    bool cursor = !(endsReader && i == steps.size());
    bool same = s.waitFor([&] { return s.emulator().differences(want[i], con::ColourMode::AnsiBbs, cursor).empty(); });
    ASSERT_TRUE(same) << "before step " << i << ":\n"
                      << s.emulator().differences(want[i], con::ColourMode::AnsiBbs, cursor);
    if (i < steps.size()) s.send(steps[i].typed);
  }
}

TEST(DoorInATerminal, ShowsWhatTheReaderShowsAndPutsTheTerminalBack) {
  PtySession s({doorPath(), "--stdio", "--charset", "utf8"}, kEnvironment, 26, 80);
  walkPty(s, {{" ", " "}, {" ", " "}, {"E", "E"}, {"\x1b", "\x1b"}, {"\x1bOP", kF1}, {" ", " "}, {"I", "I"}}, true);
  Ending e = s.waitForEnd();
  EXPECT_TRUE(e.ended && e.exited && e.status == 0) << e.status << " " << e.signal;
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart()));
}

// A relay that opens a pseudo-terminal for the door (socat's EXEC with
// pty) leaves it without a controlling terminal: nothing to wait for, it
// draws at once and answers every key.
TEST(DoorInATerminal, DrawsOnATerminalThatIsNotItsControllingOne) {
  PtySession s({doorPath(), "--stdio", "--charset", "utf8"}, kEnvironment, 26, 80, false);
  walkPty(s, {{" ", " "}, {" ", " "}, {"E", "E"}, {"I", "I"}}, true);
  Ending e = s.waitForEnd();
  EXPECT_TRUE(e.ended && e.exited && e.status == 0) << e.status << " " << e.signal;
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart()));
}

TEST(DoorInATerminal, AHangUpEndsItAtOnce) {
  PtySession s({doorPath(), "--stdio", "--charset", "utf8"}, kEnvironment, 26, 80);
  walkPty(s, {{" ", " "}, {" ", " "}}, false);
  s.hangUp();
  Ending e = s.waitForEnd(3000);
  ASSERT_TRUE(e.ended) << "still running after the hang-up";
  EXPECT_TRUE((e.exited && e.status == 0) || e.signal == SIGHUP) << e.status << " " << e.signal;
}

// Standard input closed (a parent's "<&-"): the end of input, which ends
// the door at once rather than at its time limit.
TEST(DoorOnStdio, AClosedInputIsTheEndOfInput) {
  DoorStart start = onSocket("", {"--stdio"}, true);
  start.inputClosed = true;
  DoorSession door(start);
  Ending e = door.waitForEnd(5000);
  ASSERT_TRUE(e.ended) << "still running: waiting for a key on a descriptor of its own";
  EXPECT_TRUE(e.exited && e.status == 0) << e.status << " " << e.signal;
}

TEST(DoorInATerminal, ServesADoorSysCaller) {
  TempFolder folder;
  folder.write("DOOR.SYS", dropFileLines(doorSysFields(2, 1800, "GR")));
  PtySession s({doorPath(), "--charset", "utf8", folder.file("DOOR.SYS")}, kEnvironment, 26, 80);
  walkPty(s, {{" ", " "}, {" ", " "}, {"I", "I"}}, true);
  Ending e = s.waitForEnd();
  EXPECT_TRUE(e.ended && e.exited && e.status == 0);
}

TEST(DoorInATerminal, TellsADoorSysCallerWithoutGraphicsThatTheMagazineNeedsAnsi) {
  TempFolder folder;
  folder.write("DOOR.SYS", dropFileLines(doorSysFields(2, 1800, "NG")));
  PtySession s({doorPath(), folder.file("DOOR.SYS")}, kEnvironment, 26, 80);
  Ending e = s.waitForEnd();
  EXPECT_TRUE(e.ended && e.exited && e.status == 0);
  EXPECT_NE(s.output().find("needs an ANSI terminal"), std::string::npos) << s.output();
  EXPECT_EQ(s.output().find('\x1b'), std::string::npos);
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart()));
}

}  // namespace

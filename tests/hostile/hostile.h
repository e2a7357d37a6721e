// What the hostile-terminal tests share: the reader started in a
// pseudo-terminal of its own through hostile_launch (a working directory of
// its own, and the other conditions a test asks for), the screens it should
// show taken from the same program on the scripted console, the states a
// test drives it into, and what it may leave behind.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/scripted.h"
#include "content/catalogue.h"
#include "reader/save_target.h"
#include "tests/support/temp_folder.h"
#include "tests/terminal/pty_session.h"

namespace hostile {

// One key: what the terminal sends, and the PC key bytes the program reads.
struct Step {
  std::string typed;
  std::string keys;
};
Step key(const std::string& both);  // an ordinary key, the same both ways
extern const Step kF1, kF2, kEsc;

// A state of the reader and the keys that lead there from the start.
struct State {
  const char* name;
  bool express;
  std::vector<Step> steps;
};
// PageOne, a section menu, an article's page, the help box, the save
// dialog with a name begun, a closing screen.
const std::vector<State>& everyState();
inline void PrintTo(const State& state, std::ostream* out) { *out << state.name; }

// The first article of Editors' Corner, and its key on that menu.
const Article& firstArticle();
char firstArticleKey();

// What the program shows at each wait given these keys on the scripted
// console: the screen at the start, then after each step. A save target
// given makes a save write nowhere (by default saves go to the working
// directory).
std::vector<con::Grid> expectedScreens(bool express, const std::vector<Step>& steps, SaveTarget* saves = nullptr);

// A fresh empty directory under /tmp, which nobody may reach as well as
// root, removed with all it holds.
class TempDir : public TempFolder {
 public:
  TempDir() : TempFolder("/tmp") {}
};

// The command that starts the reader through hostile_launch with these
// options (see launch.cpp) in the directory. With --unprivileged it starts
// a copy of the reader that nobody can reach, wherever the build lies.
std::vector<std::string> readerCommand(const TempDir& dir, bool express, const std::vector<std::string>& options = {});
// The same launcher before another program (for probes).
std::string launcherPath();
// The environment the tests give the reader: 24-bit colour, UTF-8, an
// escape delay long enough for a slow machine.
std::vector<std::string> readerEnvironment(int escapeDelayMs = 200);

// Waits (up to a generous liveness limit) until the terminal shows the grid.
::testing::AssertionResult shows(PtySession& s, const con::Grid& grid, bool withCursor = true);
// Sends each step once the screen before it shows; the screens are those
// expectedScreens gave for the steps.
::testing::AssertionResult drive(PtySession& s, const std::vector<con::Grid>& screens, const std::vector<Step>& steps);

// The bytes the terminal holds that the program has not read yet, seen
// through the program's own standard input; -1 when it cannot be seen.
int unreadInput(pid_t pid);

// The process's user and system time so far, from /proc (10 ms ticks).
long long cpuMsSoFar(pid_t pid);
// The mode hostile_launch --no-signal-keys gives the terminal.
struct termios withoutSignalKeys(struct termios mode);

// The text a save of the article writes: every page, sequences removed.
std::string savedText(const Article& article);
// The saved texts of every article of the issue.
const std::vector<std::string>& everySavedText();

// The liveness limit: only a program that hangs reaches it.
constexpr int kLivenessMs = 30000;

}  // namespace hostile

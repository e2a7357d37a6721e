// The terminal resized in every state of the reader, smaller than 80 by 25
// (narrower, shorter, down to one cell) or larger, and back: while it is too
// small the reader says so and drops what is typed, and once it is back the
// terminal shows exactly what it showed before, every cell and the cursor.
// And written over by another program in every state: Ctrl-L puts it back.
#include <signal.h>

#include <tuple>

#include "tests/hostile/hostile.h"
#include "tests/support/case_name.h"

namespace {

using namespace hostile;

struct Size {
  int rows, columns;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.columns << "x" << size.rows; }

bool tooSmall(const Size& size) { return size.rows < 25 || size.columns < 80; }

// The first row of the too-small message, as much of it as fits.
std::string messageStart(const Size& size) { return std::string("Quorvalis").substr(0, std::min(size.columns, 9)); }

// The first cell (or the cursor) where two dumps differ.
std::string firstDifference(const std::string& before, const std::string& after) {
  std::size_t at = 0, line = 0;
  while (at < before.size() && at < after.size()) {
    std::size_t end = before.find('\n', at), otherEnd = after.find('\n', at);
    if (before.compare(at, end - at, after, at, otherEnd - at) != 0)
      return "cell " + std::to_string(line) + " (row " + std::to_string(line / 80 + 1) + ", column " +
             std::to_string(line % 80 + 1) + "): was " + before.substr(at, end - at) + ", now " +
             after.substr(at, otherEnd - at) + "\n";
    if (end == std::string::npos) break;
    at = end + 1, ++line;
  }
  return "the dumps differ in length\n";
}

// Waits until the terminal shows what the dump held, every cell and the cursor.
::testing::AssertionResult showsAgain(PtySession& s, const std::string& before) {
  if (s.waitFor([&] { return s.emulator().dump(25, 80) == before; }, kLivenessMs))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << firstDifference(before, s.emulator().dump(25, 80))
                                       << s.emulator().allText();
}

// SIGTERM ends the reader, which leaves the terminal's mode as it was and no file.
void endBySigterm(PtySession& s, const TempDir& dir) {
  kill(s.program(), SIGTERM);
  Ending e = s.waitForEnd(kLivenessMs);
  ASSERT_TRUE(e.ended);
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart()));
  EXPECT_TRUE(dir.names().empty());
}

class ResizedInEveryState : public ::testing::TestWithParam<std::tuple<State, Size>> {};

TEST_P(ResizedInEveryState, ComesBackExactlyAsItWas) {
  const auto& [state, size] = GetParam();
  std::vector<con::Grid> screens = expectedScreens(state.express, state.steps);
  TempDir dir;
  PtySession s(readerCommand(dir, state.express), readerEnvironment(), 25, 80);
  ASSERT_TRUE(drive(s, screens, state.steps));
  const std::string before = s.emulator().dump(25, 80);

  s.resize(size.rows, size.columns);
  if (tooSmall(size)) {
    ASSERT_TRUE(s.waitFor([&] { return s.emulator().rowText(1).rfind(messageStart(size), 0) == 0; }, kLivenessMs))
        << "no too-small message in\n" << s.emulator().allText();
    // A key typed with nothing to see is dropped: E would open a section
    // on PageOne, end a closing screen, or go into the name being typed.
    s.send("E");
    ASSERT_TRUE(s.waitFor([&] { return unreadInput(s.program()) == 0; }, kLivenessMs)) << "the key was never read";
  }
  s.resize(25, 80);
  ASSERT_TRUE(showsAgain(s, before));

  endBySigterm(s, dir);
}

INSTANTIATE_TEST_SUITE_P(States, ResizedInEveryState,
                         ::testing::Combine(::testing::ValuesIn(everyState()),
                                            ::testing::Values(Size{25, 79}, Size{24, 80}, Size{12, 40}, Size{1, 1},
                                                              Size{40, 120})),
                         [](const auto& info) {
                           const Size& size = std::get<1>(info.param);
                           return CaseName::clean(std::get<0>(info.param).name) + "_" + std::to_string(size.columns) +
                                  "x" + std::to_string(size.rows);
                         });

// Another program writes into the terminal behind the reader's back (a
// broadcast message, which scrolls it): Ctrl-L, in any state, makes it show
// exactly what it showed before. It is no key of the reader's: typed into
// the save box, it would stand in the name.
class RepaintedInEveryState : public ::testing::TestWithParam<State> {};

TEST_P(RepaintedInEveryState, CtrlLPutsBackWhatAnotherProgramWroteOver) {
  const State& state = GetParam();
  std::vector<con::Grid> screens = expectedScreens(state.express, state.steps);
  TempDir dir;
  PtySession s(readerCommand(dir, state.express), readerEnvironment(), 25, 80);
  ASSERT_TRUE(drive(s, screens, state.steps));
  const std::string before = s.emulator().dump(25, 80);
  s.emulator().feed("\x1b[0m\r\n\r\nBroadcast message from root (pts/3):\r\n\r\nThe system is going down\r\n");
  ASSERT_NE(s.emulator().dump(25, 80), before);

  s.send("\x0c");
  ASSERT_TRUE(showsAgain(s, before));

  endBySigterm(s, dir);
}

INSTANTIATE_TEST_SUITE_P(States, RepaintedInEveryState, ::testing::ValuesIn(everyState()), CaseName());

}  // namespace

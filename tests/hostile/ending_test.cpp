// Every way the reader can be made to stop from outside, in every state:
// the terminal going away, its input reaching its end, a hang-up signal,
// SIGTERM. Each time the process ends (the deadline is only a liveness
// limit), uses next to no CPU on the way (no spin), writes no file, and,
// where the terminal is still there, leaves it in the mode it found with
// the last screen standing and the cursor below it.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "tests/hostile/hostile.h"
#include "tests/support/case_name.h"

namespace {

using namespace hostile;

enum class Way { TerminalGone, InputEnds, HangUp, Terminate };

const char* wayName(Way w) {
  switch (w) {
    case Way::TerminalGone: return "terminal_gone";
    case Way::InputEnds: return "input_pipe_ends";
    case Way::HangUp: return "sighup";
    case Way::Terminate: return "sigterm";
  }
  return "?";
}

// CPU the reader may use between being told to stop and being gone, and
// while it waits for a key: far above what it needs, far below a spin that
// lasts until the liveness limit.
constexpr long long kEndingCpuMs = 1000;
constexpr long long kIdleCpuMs = 100;

// Opens the named pipe for writing once the reader has opened it for
// reading; -1 if it never does.
int openKeyPipe(const std::string& path) {
  for (int tries = 0; tries < kLivenessMs / 10; ++tries) {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO) return -1;
    usleep(10000);
  }
  return -1;
}

void expectEndedQuietly(const Ending& e, long long cpuBefore, const char* what) {
  ASSERT_TRUE(e.ended) << what << ": still running at the liveness limit";
  EXPECT_GE(e.cpuMs, 0);
  EXPECT_LT(e.cpuMs - cpuBefore, kEndingCpuMs) << what << ": CPU spent on the way out";
}

void expectScreenLeftStanding(PtySession& s, const con::Grid& last) {
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart())) << "the terminal's mode is put back";
  EXPECT_EQ(s.emulator().differences(last, con::ColourMode::Direct, false), "");
  EXPECT_EQ(s.emulator().cursorRow(), 26) << "the prompt comes below the screen";
  EXPECT_EQ(s.emulator().cursorColumn(), 1);
}

void PrintTo(Way way, std::ostream* out) { *out << wayName(way); }

class EveryEnding : public ::testing::TestWithParam<std::tuple<State, Way>> {};

// Keys through a named pipe, the screen on the terminal: the end of the
// pipe ends the reader, which leaves the terminal's mode alone.
void endOfPipedInput(const State& state, const std::vector<con::Grid>& screens) {
  TempDir dir, pipeDir;
  std::string pipe = pipeDir.file("keys");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  PtySession s(readerCommand(dir, state.express, {"--stdin", pipe}), readerEnvironment(), 30, 80);
  int keys = openKeyPipe(pipe);
  ASSERT_GE(keys, 0) << "the reader never opened its input";
  for (std::size_t i = 0; i < state.steps.size(); ++i) {
    ASSERT_TRUE(shows(s, screens[i])) << "before step " << i;
    const std::string& typed = state.steps[i].typed;
    ASSERT_EQ(write(keys, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  }
  const con::Grid& last = screens[state.steps.size()];
  ASSERT_TRUE(shows(s, last));
  long long before = cpuMsSoFar(s.program());
  close(keys);
  Ending e = s.waitForEnd(kLivenessMs);
  expectEndedQuietly(e, before, "end of piped input");
  EXPECT_TRUE(e.exited && e.status == 0) << "status " << e.status << " signal " << e.signal;
  expectScreenLeftStanding(s, last);
  EXPECT_TRUE(dir.names().empty());
}

TEST_P(EveryEnding, EndsAtOnceWithoutSpinningAndLeavesTheTerminalSound) {
  const auto& [state, way] = GetParam();
  std::vector<con::Grid> screens = expectedScreens(state.express, state.steps);
  ASSERT_GE(screens.size(), state.steps.size() + 1);
  if (way == Way::InputEnds) return endOfPipedInput(state, screens);

  TempDir dir;
  PtySession s(readerCommand(dir, state.express), readerEnvironment(), 30, 80);
  ASSERT_TRUE(drive(s, screens, state.steps));
  const con::Grid& last = screens[state.steps.size()];

  long long idleFrom = cpuMsSoFar(s.program());
  s.waitFor([] { return false; }, 300);
  EXPECT_LT(cpuMsSoFar(s.program()) - idleFrom, kIdleCpuMs) << "waiting for a key uses no CPU";

  long long before = cpuMsSoFar(s.program());
  int sig = way == Way::HangUp ? SIGHUP : SIGTERM;
  if (way == Way::TerminalGone)
    s.hangUp();
  else
    kill(s.program(), sig);
  Ending e = s.waitForEnd(kLivenessMs);
  expectEndedQuietly(e, before, wayName(way));
  if (way == Way::TerminalGone) {
    // The terminal is gone: nothing of it is left to restore or to look at.
    EXPECT_TRUE((e.exited && e.status == 0) || e.signal == SIGHUP) << "status " << e.status << " signal " << e.signal;
  } else {
    EXPECT_EQ(e.signal, sig) << "ends by the signal, so its parent sees why";
    expectScreenLeftStanding(s, last);
  }
  EXPECT_TRUE(dir.names().empty());
}

// Started with its standard input closed (a parent's "<&-"), the reader
// meets the end of input at once, as from an empty file, instead of
// waiting on a descriptor of its own that took the closed one's number.
TEST(ClosedInput, IsTheEndOfInput) {
  TempDir dir;
  pid_t child = fork();
  if (child == 0) {
    int screen = open(dir.file("screen").c_str(), O_WRONLY | O_CREAT, 0600);
    if (screen < 0 || dup2(screen, 1) < 0 || close(screen) != 0 || close(0) != 0) _exit(125);
    execl(QUORVALIS_PATH, QUORVALIS_PATH, "/0", static_cast<char*>(nullptr));
    _exit(127);
  }
  Ending e = waitForChild(child, kLivenessMs);
  if (!e.ended) killAndWait(child);
  ASSERT_TRUE(e.ended) << "still waiting for a key at the liveness limit";
  EXPECT_TRUE(e.exited && e.status == 0) << "status " << e.status << " signal " << e.signal;
  EXPECT_GT(std::filesystem::file_size(dir.file("screen")), 0u) << "PageOne was drawn";
}

// Input that ends before the reader ever waits (keys piped in all at once,
// dropped as typed ahead, or none at all): the screen it ends on is shown
// all the same, with the prompt below it.
struct EarlyEnd {
  const char* name;
  bool express;
  std::string input;
};

void PrintTo(const EarlyEnd& c, std::ostream* out) { *out << c.name; }

class InputEndsBeforeTheFirstWait : public ::testing::TestWithParam<EarlyEnd> {};

TEST_P(InputEndsBeforeTheFirstWait, TheScreenItEndsOnIsShown) {
  const EarlyEnd& c = GetParam();
  TempDir dir, inputDir;
  std::string input = inputDir.file("keys");
  { std::ofstream(input, std::ios::binary) << c.input; }
  PtySession s(readerCommand(dir, c.express, {"--stdin", input}), readerEnvironment(), 30, 80);
  Ending e = s.waitForEnd(kLivenessMs);
  ASSERT_TRUE(e.ended);
  EXPECT_TRUE(e.exited && e.status == 0) << "status " << e.status << " signal " << e.signal;
  expectScreenLeftStanding(s, expectedScreens(c.express, {})[0]);
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputEndsBeforeTheFirstWait,
                         ::testing::Values(EarlyEnd{"nothing_the_cover", false, ""},
                                           EarlyEnd{"keys_at_once_the_cover", false, "E\x1bI"},
                                           EarlyEnd{"express_page_one", true, "E\x1bI"}),
                         CaseName());

INSTANTIATE_TEST_SUITE_P(States, EveryEnding,
                         ::testing::Combine(::testing::ValuesIn(everyState()),
                                            ::testing::Values(Way::TerminalGone, Way::InputEnds, Way::HangUp,
                                                              Way::Terminate)),
                         [](const auto& info) {
                           const State& state = std::get<0>(info.param);
                           return CaseName::clean(state.name) + "_" + wayName(std::get<1>(info.param));
                         });

}  // namespace

namespace {

using namespace hostile;

// Whether the reader took everything typed within half a second.
bool readWithinHalfASecond(pid_t program) {
  for (int tries = 0; tries < 50; ++tries) {
    if (unreadInput(program) == 0) return true;
    usleep(10000);
  }
  return false;
}

// A terminal that stopped reading (a stalled connection): the reader
// blocks writing a screen, and a signal that ends it must still end it
// rather than block again writing its way-out bytes.
class StalledTerminal : public ::testing::TestWithParam<int> {};

TEST_P(StalledTerminal, ASignalStillEndsTheReader) {
  int sig = GetParam();
  const std::vector<Step> toPageOne = {key(" "), key(" ")};
  TempDir dir;
  PtySession s(readerCommand(dir, false), readerEnvironment(), 30, 80);
  ASSERT_TRUE(drive(s, expectedScreens(false, toPageOne), toPageOne));
  // E and R in turn redraw whole screens; nothing of them is read.
  bool blocked = false;
  for (int round = 0; round < 1000 && !blocked; ++round) {
    s.sendWithoutReading(round % 2 ? "R" : "E");
    blocked = !readWithinHalfASecond(s.program());
  }
  ASSERT_TRUE(blocked) << "the terminal never filled";
  kill(s.program(), sig);
  bool ended = false;
  for (int tries = 0; tries < kLivenessMs / 10 && !(ended = s.hasEnded()); ++tries) usleep(10000);
  ASSERT_TRUE(ended) << "blocked writing its way-out bytes to a terminal that reads nothing";
  Ending e = s.waitForEnd(kLivenessMs);
  EXPECT_EQ(e.signal, sig);
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart())) << "the terminal's mode is put back all the same";
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledTerminal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "sigterm" : "sighup"); });

}  // namespace

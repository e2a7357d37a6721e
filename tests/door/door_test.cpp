// The built door, started the way a BBS starts it: a DOOR32.SYS and a
// socket handed over as its handle; the caller's terminal read through
// libvterm and compared, key by key, with what the reader shows on the
// scripted console given the same keys.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/common.h"
#include "console/cp437.h"
#include "console/scripted.h"
#include "content/catalogue.h"
#include "shell/entry.h"
#include "tests/door/door_session.h"
#include "tests/door/door_walk.h"
#include "tests/door/pc_terminal.h"

namespace {

// The text with its line n (from 1) replaced.
std::string withLine(const std::string& text, int n, const std::string& value) {
  std::size_t start = 0;
  for (int line = 1; line < n; ++line) start = text.find('\n', start) + 1;
  std::size_t end = text.find('\r', start);
  return text.substr(0, start) + value + text.substr(end);
}

// Keys from the cover to the second page of Editors' Corner's first
// article, the BBS forms of PgUp and F1 and F2 among them, and out by I.
const std::vector<Step> kReadThrough = {
    {" ", " "}, {" ", " "}, {"\x1bOP", kF1}, {"x", "x"},     {"E", "E"},       {"A", "A"},
    {"D", "D"}, {"\x1b[V", kPgUp},           {"\x1b[12~", kF2}, {"k", "k"},   {"\x1b", "\x1b"},
    {"R", "R"}, {"I", "I"},
};

TEST(DoorOnBbsSocket, ShowsWhatTheReaderShowsAtEveryKeyInUtf8) {
  DoorSession door(onSocket(door32(), {"--charset", "utf8"}, false));
  walk(door, kReadThrough, true, false, true);
  expectCleanEnd(door);
}

TEST(DoorOnBbsSocket, SpeaksCodePage437ByDefault) {
  DoorSession door(onSocket(door32(), {}, true));
  walk(door, kReadThrough, true, true, true);
  expectCleanEnd(door);
  EXPECT_EQ(door.received().find("\xe2\x95"), std::string::npos) << "box drawing sent as UTF-8";
  EXPECT_NE(door.received().find('\xdb'), std::string::npos) << "no full block as the PC's byte";
}

// Everything the door sends in its default colours, through a walk of
// every kind of screen and pop-up: only what the PC's ANSI driver knew,
// with autowrap left on. At every step the emulator (25 rows, the wrap
// deferred) and a terminal of the PC's driver alone (the wrap at once)
// show what the reader shows, and neither scrolled.
TEST(DoorOnBbsSocket, SpeaksOnlyWhatThePcsAnsiDriverKnew) {
  DoorStart start = onSocket(door32(), {}, true);
  start.screenRows = 25;
  DoorSession door(start);
  const std::vector<Step> steps = {
      {" ", " "}, {" ", " "}, {"\x1bOP", kF1}, {"x", "x"}, {"E", "E"}, {"\x1bOP", kF1}, {" ", " "},
      {"A", "A"}, {"D", "D"}, {"\x1b[V", kPgUp}, {"\x1b[12~", kF2}, {"k", "k"}, {"\x1b", "\x1b"},
      {"R", "R"}, {"B", "B"}, {"A", "A"}, {" ", " "}, {"R", "R"}, {"F", "F"}, {"A", "A"}, {"C", "C"}, {" ", " "},
      {"R", "R"}, {"R", "R"}, {"N", "N"}, {"D", "D"}, {"\x1b", "\x1b"}, {"Q", "Q"}, {" ", " "}, {" ", " "},
  };
  std::vector<con::Grid> want = readerScreens(steps, true);
  ASSERT_EQ(want.size(), steps.size() + 1);
  // Each key changes the screen: the next is typed only once the door has
  // taken this one (it drops keys typed while it draws).
  for (std::size_t i = 0; i < steps.size(); ++i)
    ASSERT_FALSE(want[i] == want[i + 1]) << "step " << i << " changes nothing";
  std::vector<std::size_t> shownAt;  // how much the terminal had got when it showed each screen
  for (std::size_t i = 0; i <= steps.size(); ++i) {
    con::Grid grid = asCp437TerminalShows(want[i]);
    bool same = door.waitFor([&] { return door.emulator().differences(grid, con::ColourMode::AnsiBbs).empty(); });
    ASSERT_TRUE(same) << "before step " << i << ":\n"
                      << door.emulator().differences(grid, con::ColourMode::AnsiBbs) << door.emulator().allText();
    shownAt.push_back(door.terminalBytes().size());
    if (i < steps.size()) door.sendRaw(steps[i].typed);
  }
  door.type(" ");  // the last closing screen, and the way out
  expectCleanEnd(door);

  PcTerminal pc(false);
  std::size_t fed = 0;
  for (std::size_t i = 0; i < shownAt.size(); ++i) {
    pc.feed(door.terminalBytes().substr(fed, shownAt[i] - fed));
    fed = shownAt[i];
    EXPECT_EQ(pc.differences(asCp437TerminalShows(want[i])), "") << "before step " << i;
  }
  EXPECT_EQ(pc.scrolls(), 0);
  pc.feed(door.terminalBytes().substr(fed));
  EXPECT_EQ(pc.unknown(), "");
}

TEST(DoorOnBbsSocket, DrawsInTheColoursItIsToldToUse) {
  DoorSession door(onSocket(door32(), {"--colors", "24bit"}, true));
  EXPECT_TRUE(door.waitFor([&] { return door.received().find("\x1b[0;38;2;") != std::string::npos; }));
}

// Telnet: option negotiations and a subnegotiation mixed in with the keys
// and cutting an escape sequence; the 255 the caller types arrives as one
// byte (the save box shows it and refuses the name as not plain ASCII) and
// goes out doubled, as every 255 the door sends.
TEST(DoorOnBbsSocket, TakesTelnetCommandsOutOfTheKeysAndDoublesEvery255) {
  using namespace con::telnet;
  auto b = [](std::initializer_list<int> list) {
    std::string out;
    for (int x : list) out += static_cast<char>(x);
    return out;
  };
  const std::string naws = b({IAC, SB, 31, 0, 80, 0, 25, IAC, SE});
  TempFolder downloads;
  DoorSession door(onSocket(door32(), {"--download-dir", downloads.path()}, true));
  const std::vector<Step> steps = {
      {b({IAC, WILL, 31}) + " " + naws, " "},
      {b({IAC, DO, OPT_ECHO}) + " " + b({IAC, 241}), " "},
      {"E" + b({IAC, DONT, 34}), "E"},
      {b({IAC, 246}) + "A", "A"},
      {"\x1b[" + naws + "12~", kF2},
      {"a" + b({IAC, IAC}) + "b", "a\xff" "b"},
  };
  walk(door, steps, false, true);
  door.sendRaw("\r");
  ASSERT_TRUE(door.waitForText("saves names in plain ASCII only")) << door.emulator().allText();
  EXPECT_TRUE(downloads.names().empty());

  // Every 255 the door sent is doubled: none is left once the pairs go.
  std::string rest;
  const std::string& got = door.received();
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    bool pair = static_cast<unsigned char>(got[i]) == IAC && i + 1 < got.size() &&
                static_cast<unsigned char>(got[i + 1]) == IAC;
    if (pair) {
      ++i, ++pairs;
    } else {
      rest += got[i];
    }
  }
  EXPECT_GE(pairs, 1u) << "the echo of the 255";
  EXPECT_EQ(rest.find(static_cast<char>(IAC)), std::string::npos) << "a 255 went out alone";
  door.type(" ");
  ASSERT_TRUE(door.waitFor([&] { return door.emulator().allText().find("Save this") == std::string::npos; }));
  door.type("I");
  expectCleanEnd(door);
}

// inetd or systemd on a telnet port: the door owns the connection, offers
// echo and character at a time, asks for the window size, and answers the
// caller's requests.
TEST(DoorOnStdio, OwnsATelnetConnectionUnderInetd) {
  DoorStart start = onSocket("", {"--stdio", "--telnet"}, true);
  start.socketOnStdio = true;
  DoorSession door(start);
  using namespace con::telnet;
  auto said = [](unsigned char verb, unsigned char option) {
    return std::string{static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(option)};
  };
  ASSERT_TRUE(door.waitFor([&] { return door.received().size() > 18; }));
  EXPECT_EQ(door.received().substr(0, 18), said(WILL, OPT_ECHO) + said(WILL, OPT_SGA) + said(WILL, OPT_BINARY) +
                                               said(DO, OPT_SGA) + said(DO, OPT_BINARY) + said(DO, OPT_NAWS));
  std::size_t before = door.received().size();
  door.sendRaw(said(DO, OPT_ECHO) + said(DO, OPT_SGA) + said(WILL, OPT_NAWS) + said(DO, 24));
  ASSERT_TRUE(door.waitFor([&] { return door.received().find(said(WONT, 24), before) != std::string::npos; }));
  EXPECT_EQ(door.received().find(said(WILL, OPT_ECHO), before), std::string::npos) << "agreement answered again";
  EXPECT_EQ(door.received().find(said(DONT, OPT_NAWS), before), std::string::npos) << "the window size refused";
  walk(door, {{" ", " "}, {" ", " "}, {"I", "I"}}, true, true, true);
  expectCleanEnd(door);
}

std::string windowReport(int columns, int rows) {
  using namespace con::telnet;
  return std::string{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(OPT_NAWS),
                     static_cast<char>(columns >> 8), static_cast<char>(columns & 255), static_cast<char>(rows >> 8),
                     static_cast<char>(rows & 255), static_cast<char>(IAC), static_cast<char>(SE)};
}

// The door's telnet connection under inetd, its terminal in the caller's
// window size.
DoorStart telnetCaller() {
  DoorStart start = onSocket("", {"--stdio", "--telnet"}, true);
  start.socketOnStdio = true;
  return start;
}

// The emulator's rows joined, trimmed, so that a message wrapped to the
// window reads as one text.
std::string shownText(Emulator& e) {
  std::string text, row;
  std::istringstream rows(e.allText());
  while (std::getline(rows, row)) {
    std::size_t end = row.find_last_not_of(' ');
    if (end != std::string::npos) text += row.substr(0, end + 1) + " ";
  }
  return text;
}

// A caller whose window is smaller than the screen is told so, in its
// window, with both sizes, until it reports a window large enough; then
// the screen is drawn whole. Ctrl-C, which the message offers, leaves.
TEST(DoorOnStdio, TellsATelnetCallerWhoseWindowIsTooSmallAndDrawsWhenItGrows) {
  using namespace con::telnet;
  DoorSession door(telnetCaller());
  const std::string will{static_cast<char>(IAC), static_cast<char>(WILL), static_cast<char>(OPT_NAWS)};
  ASSERT_TRUE(door.waitFor([&] { return door.received().find(std::string("\xff\xfd\x1f")) != std::string::npos; }));
  door.emulator().resize(23, 70);
  door.sendRaw(will + windowReport(70, 23));
  ASSERT_TRUE(door.waitFor([&] {
    return shownText(door.emulator()).find("This one has 70 columns and 23 rows.") != std::string::npos;
  })) << door.emulator().allText();
  EXPECT_EQ(door.emulator().rowText(1).substr(0, 18), "Quorvalis Magazine");

  door.emulator().resize(26, 80);
  door.sendRaw(windowReport(80, 25));
  walk(door, {{" ", " "}}, true, true);  // the cover whole, and it takes keys again

  door.emulator().resize(24, 120);
  door.sendRaw(windowReport(120, 24));
  ASSERT_TRUE(door.waitFor([&] {
    return shownText(door.emulator()).find("This one has 120 columns and 24 rows.") != std::string::npos;
  })) << door.emulator().allText();
  door.type("\x03");
  expectCleanEnd(door);
}

// A caller that does not report its window, or reports it as unknown, or
// larger, is drawn for as on a screen of 80 by 25.
TEST(DoorOnStdio, TakesATelnetCallerWithoutASmallWindowAs80By25) {
  using namespace con::telnet;
  auto said = [](unsigned char verb) {
    return std::string{static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(OPT_NAWS)};
  };
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"never answers", ""},
      {"refuses", said(WONT)},
      {"knows neither side", said(WILL) + windowReport(0, 0)},
      {"has a larger window", said(WILL) + windowReport(132, 43)},
  };
  for (const auto& [what, answer] : cases) {
    SCOPED_TRACE(what);
    DoorSession door(telnetCaller());
    ASSERT_TRUE(door.waitFor([&] { return door.received().find(std::string("\xff\xfd\x1f")) != std::string::npos; }));
    door.sendRaw(answer);
    walk(door, {{" ", " "}, {" ", " "}, {"I", "I"}}, true, true, true);
    expectCleanEnd(door);
  }
}

// The UTF-8 probe: the door asks where the cursor went after one
// two-byte character; the test's terminal answers, or does not.
TEST(DoorOnBbsSocket, ProbesForUtf8AndFallsBackToCodePage437) {
  struct Case {
    const char* what;
    std::string answer;  // empty: no answer
    bool utf8;
  };
  const std::vector<Case> cases = {
      {"a UTF-8 terminal: one cell", "\x1b[1;2R", true},
      {"a code page 437 terminal: two cells", "\x1b[1;3R", false},
      {"no answer within the second", "", false},
      {"an answer cut by a telnet command", std::string("\x1b[1;") + '\xff' + '\xf1' + "2R", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorSession door(onSocket(door32(), {"--charset", "probe"}, !c.utf8));
    ASSERT_TRUE(door.waitFor([&] { return door.received().find("\r\xc3\xa9\x1b[6n") != std::string::npos; }));
    if (!c.answer.empty()) door.sendRaw(c.answer);
    walk(door, {{" ", " "}}, true, !c.utf8);
    bool sentUtf8 = door.received().find("\xe2\x96") != std::string::npos ||
                    door.received().find("\xe2\x95") != std::string::npos;
    EXPECT_EQ(sentUtf8, c.utf8);
  }
}

// An answer that comes after the second (a slow link) is no key: it does
// not end the cover, which a Ctrl-L sent after it draws again whole.
TEST(DoorOnBbsSocket, AProbesLateAnswerIsNoKey) {
  DoorSession door(onSocket(door32(), {"--charset", "probe"}, true));
  ASSERT_TRUE(door.waitFor([&] { return door.received().find("\r\xc3\xa9\x1b[6n") != std::string::npos; }));
  std::vector<con::Grid> screens = readerScreens({{" ", " "}}, true);
  auto shows = [&](const con::Grid& grid) {
    return door.waitFor(
        [&] { return door.emulator().differences(asCp437TerminalShows(grid), con::ColourMode::AnsiBbs).empty(); });
  };
  ASSERT_TRUE(shows(screens[0])) << "the cover, once the second is up";
  std::size_t before = door.received().size();
  door.sendRaw("\x1b[1;3R\x0c");
  ASSERT_TRUE(door.waitFor([&] { return door.received().find("\x1b[2J", before) != std::string::npos; }));
  EXPECT_TRUE(shows(screens[0])) << door.emulator().allText();
  door.sendRaw(" ");
  EXPECT_TRUE(shows(screens[1])) << door.emulator().allText();
}

// The caller's own terminal wrote over the screen (telnet's mode line):
// Ctrl-L puts back every cell; it is no key of the reader's, so the name
// being typed in the save box does not take it.
TEST(DoorOnBbsSocket, CtrlLRepaintsTheCallersScreen) {
  TempFolder downloads;
  DoorSession door(onSocket(door32(), {"--download-dir", downloads.path()}, true));
  const std::vector<Step> steps = {{" ", " "}, {" ", " "}, {"E", "E"}, {"A", "A"}, {"\x1bOQ", kF2}, {"ab", "ab"}};
  walk(door, steps, false, true);
  door.emulator().feed("\x1b[0m\r\ntelnet> mode character\r\n");
  door.sendRaw("\x0c");
  con::Grid want = asCp437TerminalShows(readerScreens(steps, false).back());
  EXPECT_TRUE(door.waitFor([&] { return door.emulator().differences(want, con::ColourMode::AnsiBbs).empty(); }))
      << door.emulator().differences(want, con::ColourMode::AnsiBbs);
  door.type("\x1b");
  ASSERT_TRUE(door.waitFor([&] { return door.emulator().allText().find("Save this") == std::string::npos; }));
  door.type("I");
  expectCleanEnd(door);
  EXPECT_TRUE(downloads.names().empty());
}

TEST(DoorOnBbsSocket, TellsAnAsciiCallerThatTheMagazineNeedsAnsi) {
  DoorSession door(onSocket(door32("Ada", 30, 0), {}, true));
  Ending e = door.waitForEnd();
  EXPECT_TRUE(e.ended && e.exited && e.status == 0);
  EXPECT_NE(door.received().find("needs an ANSI terminal"), std::string::npos);
  EXPECT_EQ(door.received().find('\x1b'), std::string::npos) << "escape sequences sent to a plain ASCII caller";
  EXPECT_TRUE(door.socketReleased());
}

// A caller whose terminal stops reading: the door blocks in a write, but a
// minute after the time is up it is gone all the same, holding nothing,
// and SIGTERM ends it at once, whatever dispositions and mask of signals
// its parent left it.
TEST(DoorTimeLimit, ACallerWhoStopsReadingStillLosesTheDoorWhenTimeIsUp) {
  struct Case {
    const char* what;
    std::vector<int> ignored, blocked;
    int sent;    // a signal the BBS sends the stalled door; 0: none
    int endsBy;  // the signal that ends it
  };
  const std::vector<Case> cases = {
      {"the signals as they should be", {}, {}, 0, SIGALRM},
      {"SIGALRM ignored", {SIGALRM}, {}, 0, SIGALRM},
      {"SIGALRM blocked", {}, {SIGALRM}, 0, SIGALRM},
      {"SIGTERM blocked, then sent", {}, {SIGTERM}, SIGTERM, SIGTERM},
  };
  std::vector<std::unique_ptr<DoorSession>> doors;  // all at once: each waits out its time
  for (const Case& c : cases) {
    DoorStart start = onSocket(door32("Ada", 2), {"--colors", "24bit", "--test-seconds-per-minute", "1"}, true);
    start.smallSocket = true;
    start.ignoredSignals = c.ignored;
    start.blockedSignals = c.blocked;
    doors.push_back(std::make_unique<DoorSession>(start));
  }
  usleep(500000);  // the doors have filled their sockets
  for (std::size_t i = 0; i < cases.size(); ++i)
    if (cases[i].sent) doors[i]->signal(cases[i].sent);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Ending e = doors[i]->waitForEndWithoutReading(20000);
    EXPECT_TRUE(e.ended) << cases[i].what << ": the stalled door was still running";
    if (!e.ended) continue;
    EXPECT_EQ(e.signal, cases[i].endsBy) << cases[i].what;
    EXPECT_TRUE(doors[i]->socketReleased()) << cases[i].what;
  }
}

// The time limit on a short clock: a minute lasts one second, the caller
// has two. At one second left the notice covers the screen; any key puts
// the screen back as it was; at zero the last closing screen, status 0.
TEST(DoorTimeLimit, WarnsAMinuteBeforeAndEndsWithTheClosingScreen) {
  DoorSession door(onSocket(door32("Ada", 2), {"--charset", "utf8", "--test-seconds-per-minute", "1"}, false));
  std::vector<con::Grid> cover = readerScreens({}, true);
  ASSERT_TRUE(door.waitFor([&] { return door.emulator().differences(cover[0], con::ColourMode::AnsiBbs).empty(); }));
  ASSERT_TRUE(door.waitForText("nearly up: one minute left", 3000)) << door.emulator().allText();
  EXPECT_NE(door.emulator().allText().find("Hit any key to continue"), std::string::npos);
  door.type("x");
  EXPECT_TRUE(door.waitFor([&] { return door.emulator().differences(cover[0], con::ColourMode::AnsiBbs).empty(); },
                           900))
      << door.emulator().differences(cover[0], con::ColourMode::AnsiBbs);

  con::ScriptResult closing = con::runScripted(
      [] {
        showScreen(finalScreen);
        showScreen(resetText);
        con::exit(0);
      },
      {});
  Ending e = door.waitForEnd(5000);
  EXPECT_TRUE(e.ended && e.exited && e.status == 0) << e.status << " " << e.signal;
  EXPECT_EQ(door.emulator().differences(closing.finalGrid, con::ColourMode::AnsiBbs, false), "");
  EXPECT_TRUE(door.socketReleased());
}

TEST(DoorTimeLimit, NoTimeLeftShowsTheClosingScreenAtOnce) {
  DoorSession door(onSocket(door32("Ada", 0), {"--charset", "utf8"}, false));
  Ending e = door.waitForEnd(5000);
  EXPECT_TRUE(e.ended && e.exited && e.status == 0);
  EXPECT_NE(door.emulator().allText().find("Q  U  O  R  V  A  L  I  S"), std::string::npos)
      << door.emulator().allText();
}

// Input that is always there (standard input from /dev/zero, a caller's
// flood on the socket): the door still draws, and ends by its time limit
// with the closing screen, not by the watchdog.
TEST(DoorTimeLimit, InputThatNeverStopsCannotHoldTheDoorPastItsTime) {
  struct Case {
    const char* what;
    DoorStart start;
  };
  const std::vector<std::string> twoSeconds = {"--minutes", "1", "--test-seconds-per-minute", "2"};
  std::vector<Case> cases = {{"/dev/zero on standard input", onSocket("", twoSeconds, true)},
                             {"a flood on the BBS's socket", onSocket(door32(), twoSeconds, true)}};
  cases[0].start.options.push_back("--stdio");
  cases[0].start.inputFrom = "/dev/zero";
  cases[1].start.flooded = true;
  for (const Case& c : cases) {
    DoorSession door(c.start);
    Ending e = door.waitForEnd(10000);
    EXPECT_TRUE(e.ended && e.exited && e.status == 0) << c.what << ": " << e.status << " " << e.signal;
    EXPECT_NE(door.emulator().allText().find("Q  U  O  R  V  A  L  I  S"), std::string::npos) << c.what;
  }
}

TEST(DoorTimeLimit, TheDoorsOwnLimitWinsWhenShorter) {
  DoorSession door(onSocket(door32("Ada", 30), {"--minutes", "1", "--test-seconds-per-minute", "1"}, true));
  EXPECT_TRUE(door.waitForText("one minute left", 3000));
  Ending e = door.waitForEnd(4000);
  EXPECT_TRUE(e.ended && e.exited && e.status == 0);
}

// The handle the door is given: the session's connected socket, or one
// that is no telnet connection (a listening TCP socket, one never
// connected, a UDP socket).
enum Handle { THE_SOCKET, LISTENING, UNCONNECTED, DATAGRAM };

int socketOfKind(Handle kind) {
  int fd = socket(AF_INET, kind == DATAGRAM ? SOCK_DGRAM : SOCK_STREAM, 0);
  struct sockaddr_in loopback {};
  loopback.sin_family = AF_INET;
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (kind == LISTENING &&
      (bind(fd, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback) != 0 || listen(fd, 1) != 0))
    ADD_FAILURE() << "no listening socket";
  return fd;
}

// A drop file the door cannot use: a message naming the file and the line
// on standard error, status 2, nothing sent to the caller.
TEST(DoorDropFile, AFaultyOneIsNamedWithItsLineAndEndsWithStatus2) {
  struct Case {
    const char* what;
    std::string contents;  // empty: no file at all
    std::string message;   // expected in standard error after the file's path
    Handle handle = THE_SOCKET;
  };
  const std::string notConnected = ":2: the handle 10 is not a connected stream socket";
  const std::vector<Case> cases = {
      {"a missing file", "", ": cannot open it"},
      {"a short file", "2\r\n10\r\n", ":3: the file ends after 2 lines"},
      {"minutes that are not a number", withLine(door32(), 9, "x"), ":9: the minutes left must be a whole number"},
      {"a handle that is not open", withLine(door32(), 2, "33"), ":2: the handle 33 is not a connected stream socket"},
      {"a handle that is not a socket", withLine(door32(), 2, "2"), ":2: the handle 2 is not a connected stream socket"},
      {"a listening socket", door32(), notConnected, LISTENING},
      {"a socket never connected", door32(), notConnected, UNCONNECTED},
      {"a UDP socket", door32(), notConnected, DATAGRAM},
  };
  for (const Case& c : cases) {
    DoorStart start = onSocket(c.contents, {}, true);
    if (c.contents.empty()) start.options = {"/nonexistent/DOOR32.SYS"};
    if (c.handle != THE_SOCKET) start.handle = socketOfKind(c.handle);
    DoorSession door(start);
    Ending e = door.waitForEnd();
    EXPECT_TRUE(e.ended && e.exited && e.status == 2) << c.what << ": " << e.status;
    std::string err = door.errors();
    EXPECT_NE(err.find("DOOR32.SYS" + c.message), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(door.received(), "") << c.what;
    if (start.handle >= 0) close(start.handle);
  }
}

}  // namespace

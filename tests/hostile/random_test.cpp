// Random input from a hostile terminal, repeatably (fixed seeds):
// - a megabyte of random bytes, in random chunk sizes, to the reader in
//   express mode ("/0"), in a fresh empty directory;
// - a long random session of the keys the reader knows (menu letters,
//   F1, F2, paging, ESC, file names and Enter), in the full mode, where
//   saving is possible.
// The terminal is 100 by 30: everything the reader draws must stay in the
// top-left 80 by 25, with the cursor there, and every byte it sends must be
// one of the few sequences it uses (positions on its screen) or a glyph of
// code page 437. It never crashes. A byte that quits (I, or Q and a key)
// may end it: that end must be clean (status 0, the terminal's mode put
// back), the test says how often it happened, and a new reader takes the
// rest of the input. The last reader must then still answer I with status 0.
//
// Files: in express mode F2 does nothing, so no file at all may appear. In
// the full mode a file may appear only as a save: every file must hold
// exactly the saved text of one of the articles.
//
// The terminal's Ctrl-C, Ctrl-\ and Ctrl-Z bytes are switched off
// (hostile_launch --no-signal-keys), so that those bytes too reach the
// reader as input instead of signals; the signals have tests of their own.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <random>

#include "console/cp437.h"
#include "tests/hostile/hostile.h"

namespace {

using namespace hostile;

// The bytes the reader sends, checked as they arrive: CSI sequences of the
// renderer's own (colours; positions, erases and moves on the 80 by 25
// screen; autowrap off and on), CR and LF, and UTF-8 glyphs of code page 437.
class OutputCheck {
 public:
  // Checks the new output up to its last complete sequence or character;
  // gives the first fault, empty when there is none.
  std::string scan(const std::string& out) {
    while (fault_.empty() && !left_ && at_ < out.size()) {
      std::size_t used = item(out, at_);
      if (used == 0) break;  // incomplete: wait for more
      at_ += used;
    }
    return fault_;
  }
  // Autowrap is on again: the reader is on its way out, the cursor below its screen.
  bool leaving() const { return leaving_; }

 private:
  std::size_t item(const std::string& out, std::size_t at) {
    unsigned char b = static_cast<unsigned char>(out[at]);
    if (b == 27) return sequence(out, at);
    // After the way-out sequence the terminal is the shell's again (it
    // echoes what is typed then): nothing more is the reader's.
    if (b == '\n' && leaving_) left_ = true;
    if (b == '\r' || b == '\n' || (b >= 0x20 && b < 0x7F)) return 1;
    if (b < 0x80) return fail(at, "a control byte");
    char32_t c = 0;
    std::size_t n = cp437::decodeUtf8(reinterpret_cast<const unsigned char*>(out.data()) + at, out.size() - at, c);
    if (n == 0) return out.size() - at < 4 ? 0 : fail(at, "broken UTF-8");
    if (c != cp437::kTextPresentation && cp437::fromUnicode(c) < 0) return fail(at, "a character the PC lacks");
    return n;
  }

  std::size_t sequence(const std::string& out, std::size_t at) {
    if (at + 1 >= out.size()) return 0;
    if (out[at + 1] != '[') return fail(at, "an escape that is not CSI");
    std::size_t end = at + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';' || out[end] == '?')) ++end;
    if (end >= out.size()) return 0;
    std::string parameters = out.substr(at + 2, end - at - 2);
    char final = out[end];
    int first = 0, second = 0;
    std::sscanf(parameters.c_str(), "%d;%d", &first, &second);
    bool ok = false;
    switch (final) {
      case 'm': ok = parameters.find('?') == std::string::npos; break;
      case 'H': ok = first <= 25 && second <= 80 && parameters.find('?') == std::string::npos; break;
      case 'G': case 'X': ok = first >= 1 && first <= 80; break;
      case 'J': ok = parameters == "2"; break;
      case 'h': case 'l': ok = parameters == "?7"; leaving_ = leaving_ || final == 'h'; break;
      default: break;
    }
    if (!ok) return fail(at, "the sequence ESC [ " + parameters + " " + final);
    return end - at + 1;
  }

  std::size_t fail(std::size_t at, const std::string& what) {
    fault_ = what + " at output byte " + std::to_string(at);
    return 1;
  }

  std::size_t at_ = 0;
  std::string fault_;
  bool leaving_ = false;
  bool left_ = false;
};

// Nothing drawn outside the top-left 80 by 25, and, once the reader waits
// for a key with its frame drawn, the cursor inside it (while a frame is
// drawn it may stand one past column 80, as autowrap is off).
std::string outsideTheScreen(const Emulator& e, bool atRest) {
  for (int row = 1; row <= 30; ++row) {
    std::string text = e.rowText(row);
    std::size_t at = 0;
    for (int column = 1; at < text.size(); ++column) {
      char32_t c = U' ';
      std::size_t n = cp437::decodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, c);
      at += n ? n : 1;
      if ((row > 25 || column > 80) && c != U' ')
        return "a glyph at row " + std::to_string(row) + ", column " + std::to_string(column);
    }
  }
  if (atRest && (e.cursorRow() > 25 || e.cursorColumn() > 80))
    return "the cursor at " + std::to_string(e.cursorRow()) + "," + std::to_string(e.cursorColumn());
  return "";
}

// Waits until the reader has read everything sent (or ended).
void waitUntilRead(PtySession& s) {
  while (!s.hasEnded() && unreadInput(s.program()) > 0) s.waitFor([] { return false; }, 1);
}

// Waits until the reader has drawn nothing new for a while.
void waitUntilQuiet(PtySession& s) {
  for (int round = 0; round < kLivenessMs / 300 && !s.hasEnded(); ++round) {
    std::size_t before = s.output().size();
    s.waitFor([] { return false; }, 300);
    if (s.output().size() == before) return;
  }
}

// What a run of one reader came to.
struct Outcome {
  std::size_t sent = 0;
  int cleanQuits = 0;
  int attemptsToLeave = 0;
};

// Runs readers in turn, each fed by next() until it ends, until next()
// gives nothing more; every end must be clean. The last reader is then led
// back to a menu with ESC and must answer I.
void feedReaders(const TempDir& dir, bool express, int escapeDelayMs, const std::function<std::string()>& next,
                 Outcome& outcome) {
  std::unique_ptr<PtySession> s;
  OutputCheck check;
  const con::Grid first = expectedScreens(express, {})[0];
  int chunks = 0;
  auto endedCleanly = [&](const char* how) {
    Ending e = s->waitForEnd(kLivenessMs);
    ASSERT_TRUE(e.ended) << how;
    ASSERT_TRUE(e.exited && e.status == 0) << how << ": status " << e.status << " signal " << e.signal;
    EXPECT_TRUE(sameMode(s->mode(), withoutSignalKeys(s->modeAtStart()))) << how << ": the terminal's mode put back";
    EXPECT_EQ(check.scan(s->output()), "") << how;
  };
  // A reader that ended is checked, and a new one started in its place.
  auto readerRunning = [&] {
    if (s && !s->hasEnded()) return true;
    if (s) {
      endedCleanly("ended on a byte that quits");
      ++outcome.cleanQuits;
    }
    s = std::make_unique<PtySession>(readerCommand(dir, express, {"--no-signal-keys"}),
                                     readerEnvironment(escapeDelayMs), 30, 100);
    check = OutputCheck();
    // Nothing is typed before the reader has taken the terminal (the
    // terminal would echo it).
    return static_cast<bool>(shows(*s, first));
  };
  for (std::string chunk = next(); !chunk.empty(); chunk = next()) {
    ASSERT_TRUE(readerRunning());
    outcome.sent += s->send(chunk);
    waitUntilRead(*s);
    // An ESC at the end waits out the escape delay, to be taken as ESC.
    if (chunk.back() == '\x1b') s->waitFor([] { return false; }, 3 * escapeDelayMs);
    ASSERT_EQ(check.scan(s->output()), "");
    if (check.leaving()) {
      s->waitForEnd(kLivenessMs);  // what the terminal shows now is the shell's
      continue;
    }
    bool atRest = ++chunks % 200 == 0;
    if (atRest) waitUntilQuiet(*s);
    if (s->hasEnded() || check.leaving()) continue;
    ASSERT_EQ(outsideTheScreen(s->emulator(), atRest), "");
  }
  ASSERT_TRUE(readerRunning());
  for (int attempt = 0; attempt < 20 && !s->hasEnded(); ++attempt) {
    waitUntilQuiet(*s);
    s->send("I");
    ++outcome.attemptsToLeave;
    if (s->waitFor([&] { return s->hasEnded(); }, 1000)) break;
    s->send("\x1b");
  }
  endedCleanly("answering I");
}

TEST(HostileBytes, AMegabyteOfRandomBytesInExpressModeNeverHarmsTheReader) {
  TempDir dir;
  std::mt19937 random(19920422);
  std::uniform_int_distribution<int> sizeExponent(0, 12), byte(0, 255);
  const std::size_t total = 1 << 20;
  std::size_t made = 0;
  auto next = [&] {
    std::string chunk(std::min<std::size_t>(1 + random() % (1u << sizeExponent(random)), total - made), '\0');
    for (char& c : chunk) c = static_cast<char>(byte(random));
    made += chunk.size();
    return chunk;
  };
  Outcome outcome;
  feedReaders(dir, true, 50, next, outcome);
  EXPECT_EQ(dir.names(), std::vector<std::string>{}) << "express mode saves nothing";
  std::cout << "[ note     ] " << outcome.sent << " of " << total << " random bytes taken (the rest waited in the "
            << "terminal when a reader ended); " << outcome.cleanQuits
            << " readers ended cleanly on a byte that quits and a new one took the rest; the last answered I after "
            << outcome.attemptsToLeave << " tries\n";
  RecordProperty("clean_quits", outcome.cleanQuits);
}

// One thing a reader does: a key it knows, a file name, or a stray byte.
std::string randomKeys(std::mt19937& random) {
  static const std::string letters = "EVFHBRSWNAUDLGCKMOPTXYZevfhbrswnaudl";
  static const std::string nameCharacters = "abcdefghijklmnopqrstuvwxyz0123456789._-";  // no /: nothing outside the directory
  static const char* const extended[] = {"\x1bOP", "\x1bOQ", "\x1b[6~", "\x1b[5~", "\x1b[H", "\x1b[15~"};
  int kind = static_cast<int>(random() % 100);
  if (kind < 35) return std::string(1, letters[random() % letters.size()]);
  if (kind < 45) return "\x1b";
  if (kind < 65) return extended[random() % 6];
  if (kind < 80) {
    std::string name(1 + random() % 70, ' ');
    for (char& c : name) c = nameCharacters[random() % nameCharacters.size()];
    if (random() % 8 == 0) name.insert(random() % name.size(), "\x7f");
    return name + (random() % 10 == 0 ? "\x1b" : "\r");
  }
  if (kind < 86) return random() % 2 ? "\r" : "\x7f";
  if (kind < 89) return std::string(1, "IiQq"[random() % 4]);
  return std::string(1, static_cast<char>(random() % 256));
}

TEST(HostileKeys, ALongRandomSessionOfKnownKeysSavesOnlyWholeArticles) {
  TempDir dir;
  std::mt19937 random(19920401);
  const int actions = 3000;
  int made = 0;
  auto next = [&] { return made++ < actions ? randomKeys(random) : std::string(); };
  Outcome outcome;
  feedReaders(dir, false, 2, next, outcome);
  std::vector<std::string> files = dir.names();
  for (const std::string& name : files) {
    std::string held;
    {
      std::FILE* f = std::fopen(dir.file(name).c_str(), "rb");
      ASSERT_NE(f, nullptr) << name << " is not a readable file";
      for (int c; (c = std::fgetc(f)) != EOF;) held += static_cast<char>(c);
      std::fclose(f);
    }
    const std::vector<std::string>& articles = everySavedText();
    EXPECT_NE(std::find(articles.begin(), articles.end(), held), articles.end())
        << name << " (" << held.size() << " bytes) is not the saved text of any article";
  }
  std::cout << "[ note     ] " << actions << " random actions; " << files.size() << " articles saved; "
            << outcome.cleanQuits << " readers ended cleanly on a key that quits; the last answered I after "
            << outcome.attemptsToLeave << " tries\n";
}

}  // namespace

// Key decoding: the sequences real terminals send, read from their terminfo
// entries, and the cases around them (a lone ESC, Alt keys, sequences in
// pieces, broken and unknown sequences, typed UTF-8).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "console/keys.h"
#include "tests/support/case_name.h"

namespace {

std::string key(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

std::string decodeWhole(const std::string& bytes, con::KeyDecoder d = {}) {
  std::string keys;
  con::decodeKeyBytes(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), keys);
  return keys;
}

// One byte a read, a millisecond apart: what a slow link delivers.
std::string decodeInPieces(const std::string& bytes) {
  con::KeyDecoder d;
  std::string keys;
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    con::decodeKeyBytes(d, &b, 1, keys);
    con::decodeKeyTime(d, 1, keys);
  }
  return keys;
}

std::string printable(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, b >= 0x21 && b < 0x7F ? "%c" : "<%02X>", b);
    out += hex;
  }
  return out;
}

// --- terminfo -------------------------------------------------------------

// A terminfo string value as bytes (\E, ^X, octal and the other escapes).
std::string unescapeTerminfo(const std::string& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (c == '^' && i + 1 < v.size()) {
      char n = v[++i];
      out += n == '?' ? '\x7f' : static_cast<char>(n & 0x1F);
    } else if (c == '\\' && i + 1 < v.size()) {
      char n = v[++i];
      if (n == 'E' || n == 'e') out += '\x1b';
      else if (n == 'n') out += '\n';
      else if (n == 'r') out += '\r';
      else if (n == 't') out += '\t';
      else if (n == 'b') out += '\b';
      else if (n == 'f') out += '\f';
      else if (n == 's') out += ' ';
      else if (n >= '0' && n <= '7') {
        int value = n - '0';
        for (int k = 0; k < 2 && i + 1 < v.size() && v[i + 1] >= '0' && v[i + 1] <= '7'; ++k)
          value = value * 8 + (v[++i] - '0');
        out += value == 0 ? '\x80' : static_cast<char>(value);
      } else {
        out += n;  // \\ \^ \, \:
      }
    } else {
      out += c;
    }
  }
  return out;
}

// The string capabilities of one entry, as infocmp prints them.
std::map<std::string, std::string> readTerminfo(const std::string& name) {
  std::map<std::string, std::string> caps;
  std::string command = "infocmp -1 -x " + name + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return caps;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string s(line);
    if (s.empty() || s[0] != '\t') continue;
    s = s.substr(1);
    while (!s.empty() && (s.back() == '\n' || s.back() == ',')) s.pop_back();
    std::size_t eq = s.find('=');
    if (eq == std::string::npos) continue;
    caps[s.substr(0, eq)] = unescapeTerminfo(s.substr(eq + 1));
  }
  pclose(pipe);
  return caps;
}

const std::string F[13] = {"", key(59), key(60), key(61), key(62), key(63), key(64),
                           key(65), key(66), key(67), key(68), key(133), key(134)};
const std::string kHome = key(71), kUp = key(72), kPgUp = key(73), kLeft = key(75), kRight = key(77),
                  kEnd = key(79), kDown = key(80), kPgDn = key(81), kInsert = key(82), kDelete = key(83);

bool isFunctionKeyCap(const std::string& cap) {
  return cap.size() > 2 && cap.compare(0, 2, "kf") == 0 && cap.find_first_not_of("0123456789", 2) == std::string::npos;
}

// The PC key each capability stands for. The modified forms (kUP5 is
// Ctrl-Up) give the key without its modifiers.
std::string expectedFor(const std::string& cap) {
  static const std::map<std::string, std::string> plainCaps = {
      {"khome", kHome}, {"kend", kEnd}, {"kpp", kPgUp}, {"knp", kPgDn}, {"kich1", kInsert},
      {"kdch1", kDelete}, {"kcuu1", kUp}, {"kcud1", kDown}, {"kcub1", kLeft}, {"kcuf1", kRight},
      {"kbs", "\b"}, {"kent", "\r"}, {"kcbt", key(15)}};
  static const std::map<std::string, std::string> modifiedCaps = {
      {"kUP", kUp}, {"kDN", kDown}, {"kLFT", kLeft}, {"kRIT", kRight}, {"kHOM", kHome},
      {"kEND", kEnd}, {"kNXT", kPgDn}, {"kPRV", kPgUp}, {"kIC", kInsert}, {"kDC", kDelete}};
  if (auto p = plainCaps.find(cap); p != plainCaps.end()) return p->second;
  std::string stem = cap;
  while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
  if (auto m = modifiedCaps.find(stem); m != modifiedCaps.end()) return m->second;
  if (isFunctionKeyCap(cap)) {
    int n = std::stoi(cap.substr(2));
    if (n >= 1 && n <= 12) return F[n];
  }
  return "?";  // not a key the PC has
}

// xterm's and its followers' F13 and beyond are F1 to F12 with modifiers
// (ESC [ 1 ; 2 P, ESC [ 15 ; 5 ~, ESC O 2 P); elsewhere they are keys of
// their own.
bool isModifiedFunctionKey(const std::string& cap, const std::string& bytes) {
  if (!isFunctionKeyCap(cap) || std::stoi(cap.substr(2)) <= 12) return false;
  return bytes.find(';') != std::string::npos ||
         (bytes.size() == 4 && bytes.compare(0, 2, "\x1bO") == 0 && bytes[2] >= '0' && bytes[2] <= '9');
}

// Where terminals disagree, one meaning wins; these are the losers.
struct Conflict {
  const char* terminal;
  const char* cap;
  std::string expected;
  const char* why;
};
const Conflict kConflicts[] = {
    {"scoansi", "kf9", kPgDn, "ESC [ U is PgDn for BBS terminals"},
    {"scoansi", "kf10", kPgUp, "ESC [ V is PgUp for BBS terminals"},
    {"scoansi", "kdch1", "\b", "DEL is Backspace"},
};

const char* const kTerminals[] = {"xterm", "xterm-256color", "vt220", "linux", "rxvt", "rxvt-unicode",
                                  "screen", "screen-256color", "tmux", "tmux-256color", "putty",
                                  "putty-256color", "vte", "konsole", "ms-terminal", "scoansi", "ansi", "pcansi"};

class TerminfoKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminfoKeys, EveryKeyOfTheEntryDecodesWholeAndInPieces) {
  std::string terminal = GetParam();
  auto caps = readTerminfo(terminal);
  ASSERT_FALSE(caps.empty()) << "no terminfo entry " << terminal << " (tools/deps.sh test installs ncurses-term)";
  int checked = 0;
  for (const auto& [cap, bytes] : caps) {
    std::string expected = expectedFor(cap);
    for (const Conflict& c : kConflicts)
      if (terminal == c.terminal && cap == c.cap) expected = c.expected;
    if (isModifiedFunctionKey(cap, bytes)) {
      int n = std::stoi(cap.substr(2));
      expected = F[(n - 1) % 12 + 1];
    }
    if (cap.size() > 1 && cap[0] == 'k' && expected == "?" && !bytes.empty() && bytes[0] == '\x1b') {
      // A key the PC lacks: it may give an extended key but never letters;
      // the keypad's keys (ka1 .. kc3, kp..., kf0) give their digit or sign.
      std::string got = decodeWhole(bytes);
      bool keypad = cap.compare(0, 2, "kp") == 0 || cap == "kf0" ||
                    (cap.size() == 3 && (cap[1] == 'a' || cap[1] == 'b' || cap[1] == 'c'));
      bool keypadByte = keypad && got.size() == 1 && got[0] > ' ' && got[0] < 0x7F;
      EXPECT_TRUE(got.empty() || (got.size() == 2 && got[0] == '\0') || keypadByte)
          << terminal << " " << cap << " " << printable(bytes) << " gave " << printable(got);
      continue;
    }
    if (expected == "?") continue;
    EXPECT_EQ(printable(decodeWhole(bytes)), printable(expected)) << terminal << " " << cap << " " << printable(bytes);
    EXPECT_EQ(printable(decodeInPieces(bytes)), printable(expected)) << terminal << " " << cap << " in pieces";
    // Two keys typed at once come apart.
    EXPECT_EQ(printable(decodeWhole(bytes + bytes)), printable(expected + expected)) << terminal << " " << cap;
    ++checked;
  }
  EXPECT_GT(checked, 3) << terminal;
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoKeys, ::testing::ValuesIn(kTerminals),
                         [](const auto& info) { return CaseName::clean(info.param); });

// --- cases around the tables ----------------------------------------------

struct Case {
  const char* name;
  std::string bytes;
  std::string keys;
};

TEST(KeyBytes, SingleBytesAndForms) {
  const Case cases[] = {
      {"letters pass", "aQ1 ", "aQ1 "},
      {"CR is Enter", "\r", "\r"},
      {"LF is Enter", "\n", "\r"},
      {"CR LF is one Enter", "\r\n", "\r"},
      {"CR NUL is one Enter", std::string("\r\0", 2), "\r"},
      {"two CRs are two", "\r\r", "\r\r"},
      {"NUL alone is Ctrl-@", std::string("\0", 1), key(3)},
      {"DEL is Backspace", "\x7f", "\b"},
      {"BS is Backspace", "\b", "\b"},
      {"Tab", "\t", "\t"},
      {"control letters pass", "\x01\x1a", "\x01\x1a"},
      {"ESC ESC: the first is a key", "\x1b\x1b[A", "\x1b" + kUp},
      {"Alt-letter", "\x1bq", key(16)},
      {"Alt-capital", "\x1bX", key(45)},
      {"Alt-digit", "\x1b" "1", key(120)},
      {"Alt-punctuation has no PC code: dropped", "\x1b.", ""},
      {"ESC then a control key", "\x1b\x01", "\x1b\x01"},
      {"ESC TAB is back-tab", "\x1b\t", key(15)},
      {"8-bit CSI", "\x9b" "A", kUp},
      {"8-bit SS3", "\x8fP", F[1]},
      {"modifiers ignored", "\x1b[1;5A\x1b[5;3~\x1b[15;2~\x1bO5P", kUp + kPgUp + F[5] + F[1]},
      {"rxvt modifier finals", "\x1b[5^\x1b[2$\x1b[3@\x1b[11^", kPgUp + kInsert + kDelete + F[1]},
      {"BBS paging and End", "\x1b[V\x1b[U\x1b[K\x1b[H", kPgUp + kPgDn + kEnd + kHome},
      {"SCO forms", "\x1b[M\x1b[N\x1b[I\x1b[G\x1b[L\x1b[F\x1b[X", F[1] + F[2] + kPgUp + kPgDn + kInsert + kEnd + F[12]},
      {"Linux console F1..F5", "\x1b[[A\x1b[[E", F[1] + F[5]},
      {"keypad Enter", "\x1bOM", "\r"},
      {"UTF-8 of a code page 437 character", "\xc3\xa9\xe2\x96\x91\xe2\x99\xa5", "\x82\xb0\x03"},
      {"UTF-8 without a code page 437 character", "\xe2\x82\xac" "a", "a"},
      {"UTF-8 pictures of control keys do not act as them", "\xe2\x97\x98\xe2\x97\x8b\xe2\x97\x99\xe2\x99\xaa\xe2\x86\x90\xe2\x8c\x82" "a", "a"},
      {"the picture of Ctrl-L (the female sign) is no key either", "\xe2\x99\x80" "a", "a"},
      {"UTF-8 cut short", "\xe2\x96" "A", "A"},
      {"a stray continuation byte", "\x80" "b", "b"},
      {"unknown CSI final", "\x1b[1;5x" "a", "a"},
      {"unknown number", "\x1b[99~" "a", "a"},
      {"terminal report", "\x1b[?1;2c" "a", "a"},
      {"intermediate byte", "\x1b[1 q" "a", "a"},
      {"cursor report is not F3", "\x1b[12;40R" "a", "a"},
      {"sequence broken by a control byte", "\x1b[12\x01", "\x01"},
      {"sequence broken by a new sequence", "\x1b[1;\x1b[B", kDown},
      {"overlong sequence dropped to its end", "\x1b[" + std::string(60, '1') + "A" "z", "z"},
      {"unknown SS3", "\x1bOz" "a", "a"},
      {"Ctrl-L is no key", "a\x0c" "b", "ab"},
      {"a status string answer", "a\x1bP1$r0;38:2::170:85:0m\x1b\\" "b", "ab"},
      {"ESC in a status string that ends nothing begins a key", "\x1bP1$r0\x1b[B", kDown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printable(decodeWhole(c.bytes)), printable(c.keys)) << c.name;
    EXPECT_EQ(printable(decodeInPieces(c.bytes)), printable(c.keys)) << c.name << ", in pieces";
  }
}

TEST(KeyBytes, RawCodePageInputTakesHighBytesAsTheyAre) {
  con::KeyDecoder d;
  d.rawCp437 = true;
  EXPECT_EQ(printable(decodeWhole("\x82\xb0\xff", d)), printable("\x82\xb0\xff"));
  EXPECT_EQ(printable(decodeWhole("\x1b[6~", d)), printable(kPgDn));
}

TEST(KeyBytes, CtrlLAsksForTheScreenAgain) {
  con::KeyDecoder d;
  std::string keys;
  con::decodeKeyBytes(d, reinterpret_cast<const unsigned char*>("\x1b[1\x0c"), 4, keys);
  EXPECT_TRUE(d.redrawAsked) << "also in the middle of a sequence";
  EXPECT_EQ(keys, "");
}

// A cursor position report asked for and not come in time is the late
// answer when it comes, once; the next of that form is a modified F3.
TEST(KeyBytes, ALateCursorReportIsNoKey) {
  con::KeyDecoder d;
  d.cursorReportsDue = 1;
  EXPECT_EQ(printable(decodeWhole("a\x1b[1;3Rb\x1b[1;3R", d)), printable("ab" + key(61)));
}

// --- time -----------------------------------------------------------------

struct Timed {
  const char* name;
  std::vector<std::string> reads;  // bytes, or "+N" for N ms passing with no input
  std::string keys;
};

TEST(KeyTime, EscapeDelayDecidesPendingBytes) {
  const Timed cases[] = {
      {"lone ESC waits the delay", {"\x1b", "+49"}, ""},
      {"lone ESC after the delay", {"\x1b", "+49", "+1"}, "\x1b"},
      {"sequence split across reads within the delay", {"\x1b", "+30", "[", "+10", "6~"}, kPgDn},
      {"ESC, then a letter after the delay", {"\x1b", "+50", "q"}, "\x1bq"},
      {"ESC and a letter within the delay: Alt", {"\x1b", "+20", "q"}, key(16)},
      {"ESC [ alone is Alt-[", {"\x1b[", "+50"}, key(26)},
      {"ESC O alone is Alt-O", {"\x1bO", "+50"}, key(24)},
      {"ESC P alone is Alt-P", {"\x1bP", "+50"}, key(25)},
      {"a status string cut short dropped", {"\x1bP1$r0;3", "+50", "A"}, "A"},
      {"unfinished sequence dropped", {"\x1b[1;5", "+50", "A"}, "A"},
      {"unfinished UTF-8 dropped", {"\xe2\x96", "+50", "A"}, "A"},
      {"LF long after CR is a key of its own", {"\r", "+50", "\n"}, "\r\r"},
      {"a wait as long as an int holds, after part of the delay", {"\x1b", "+1", "+2147483647"}, "\x1b"},
  };
  for (const Timed& c : cases) {
    con::KeyDecoder d;
    std::string keys;
    for (const std::string& r : c.reads) {
      if (r[0] == '+')
        con::decodeKeyTime(d, std::stoi(r.substr(1)), keys);
      else
        con::decodeKeyBytes(d, reinterpret_cast<const unsigned char*>(r.data()), r.size(), keys);
    }
    EXPECT_EQ(printable(keys), printable(c.keys)) << c.name;
  }
}

TEST(KeyTime, TellsHowLongToWait) {
  con::KeyDecoder d;
  d.escapeDelayMs = 80;
  std::string keys;
  EXPECT_EQ(con::msUntilKeyDecided(d), -1);
  con::decodeKeyBytes(d, reinterpret_cast<const unsigned char*>("\x1b"), 1, keys);
  EXPECT_EQ(con::msUntilKeyDecided(d), 80);
  con::decodeKeyTime(d, 30, keys);
  EXPECT_EQ(con::msUntilKeyDecided(d), 50);
  con::decodeKeyTime(d, 50, keys);
  EXPECT_EQ(con::msUntilKeyDecided(d), -1);
  EXPECT_EQ(keys, "\x1b");
}

TEST(KeyTime, EndOfInputDecidesAtOnce) {
  con::KeyDecoder d;
  std::string keys;
  con::decodeKeyBytes(d, reinterpret_cast<const unsigned char*>("\x1b"), 1, keys);
  con::decodeKeyEnd(d, keys);
  EXPECT_EQ(keys, "\x1b");
}

}  // namespace

// The telnet filter: commands out of the input, whole and one byte at a
// time; 255 doubled on the way out; the answers of a program that owns the
// connection, never one for a request that changes nothing; the caller's
// window size as it reports it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/telnet.h"

namespace {

using namespace con::telnet;

std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

struct Filtered {
  std::string data, replies;
};

Filtered filter(con::TelnetFilter& f, const std::string& in, bool oneByteAtATime) {
  Filtered out;
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  if (!oneByteAtATime) {
    con::telnetInput(f, p, in.size(), out.data, out.replies);
  } else {
    for (std::size_t i = 0; i < in.size(); ++i) con::telnetInput(f, p + i, 1, out.data, out.replies);
  }
  return out;
}

struct StripCase {
  const char* what;
  std::string in;
  std::string data;
};

TEST(TelnetInput, TakesEveryCommandOutOfTheDataWholeAndInPieces) {
  const std::vector<StripCase> cases = {
      {"plain keys", std::string("DU\r\0", 4), std::string("DU\r\0", 4)},
      {"negotiations between keys", "E" + bytes({IAC, WILL, 31, IAC, DO, OPT_ECHO}) + "A" + bytes({IAC, WONT, 24}) + "D",
       "EAD"},
      {"a doubled 255 is one data byte", "a" + bytes({IAC, IAC}) + "b", "a" + bytes({255}) + "b"},
      {"a subnegotiation with a 255 inside it", "x" + bytes({IAC, SB, 31, 0, 80, IAC, IAC, 25, IAC, SE}) + "y", "xy"},
      {"commands without an option", bytes({IAC, 241, IAC, 244, IAC, 246}) + "Q" + bytes({IAC, 249}), "Q"},
      {"an escape sequence split by a command", "\x1b[" + bytes({IAC, DO, OPT_SGA}) + "6~", "\x1b[6~"},
      {"an SE outside a subnegotiation", bytes({IAC, SE}) + "R", "R"},
      {"a subnegotiation left open eats what follows", bytes({IAC, SB, 24}) + "DDD", ""},
  };
  for (const StripCase& c : cases) {
    for (bool pieces : {false, true}) {
      con::TelnetFilter f;
      Filtered got = filter(f, c.in, pieces);
      EXPECT_EQ(got.data, c.data) << c.what << (pieces ? " (one byte at a time)" : "");
      EXPECT_EQ(got.replies, "") << c.what << ": a filter behind a BBS never answers";
    }
  }
}

TEST(TelnetOutput, DoublesEvery255AndNothingElse) {
  std::string in = "a" + bytes({255}) + "\x1b[0m" + bytes({255, 255, 254, 0});
  std::string out;
  con::telnetEscape(in.data(), in.size(), out);
  EXPECT_EQ(out, "a" + bytes({255, 255}) + "\x1b[0m" + bytes({255, 255, 255, 255, 254, 0}));
}

struct AnswerCase {
  const char* what;
  std::string in;       // after the opening offer
  std::string replies;
};

TEST(TelnetAnswers, AgreeOrRefuseOnceAndNeverLoop) {
  const std::vector<AnswerCase> cases = {
      {"agreement to the offer is not answered",
       bytes({IAC, DO, OPT_ECHO, IAC, DO, OPT_SGA, IAC, DO, OPT_BINARY, IAC, WILL, OPT_SGA, IAC, WILL, OPT_BINARY}), ""},
      {"window size agreed to as asked, terminal type refused", bytes({IAC, WILL, OPT_NAWS, IAC, WILL, 24}),
       bytes({IAC, DONT, 24})},
      {"window size refused by the caller, then offered after all",
       bytes({IAC, WONT, OPT_NAWS, IAC, WILL, OPT_NAWS}), bytes({IAC, DO, OPT_NAWS})},
      {"an option we do not do is refused", bytes({IAC, DO, 34}), bytes({IAC, WONT, 34})},
      {"a refusal of the offer is not answered", bytes({IAC, DONT, OPT_ECHO, IAC, WONT, OPT_SGA}), ""},
      {"switching echo off after agreeing is agreed to", bytes({IAC, DO, OPT_ECHO, IAC, DONT, OPT_ECHO}),
       bytes({IAC, WONT, OPT_ECHO})},
      {"asked again after switching off, echo is agreed again", bytes({IAC, DO, OPT_ECHO, IAC, DONT, OPT_ECHO, IAC, DO, OPT_ECHO}),
       bytes({IAC, WONT, OPT_ECHO, IAC, WILL, OPT_ECHO})},
      {"a request for what already holds is not answered",
       bytes({IAC, DO, OPT_ECHO, IAC, DO, OPT_ECHO, IAC, WILL, OPT_SGA, IAC, WILL, OPT_SGA, IAC, WONT, 31}), ""},
      {"the caller switching its side off is agreed to", bytes({IAC, WILL, OPT_SGA, IAC, WONT, OPT_SGA}),
       bytes({IAC, DONT, OPT_SGA})},
  };
  for (const AnswerCase& c : cases) {
    for (bool pieces : {false, true}) {
      con::TelnetFilter f;
      f.answers = true;
      std::string offer;
      con::telnetOpening(f, offer);
      EXPECT_EQ(offer, bytes({IAC, WILL, OPT_ECHO, IAC, WILL, OPT_SGA, IAC, WILL, OPT_BINARY, IAC, DO, OPT_SGA, IAC, DO,
                              OPT_BINARY, IAC, DO, OPT_NAWS}));
      Filtered got = filter(f, c.in + "K", pieces);
      EXPECT_EQ(got.replies, c.replies) << c.what << (pieces ? " (one byte at a time)" : "");
      EXPECT_EQ(got.data, "K") << c.what;
    }
  }
}

struct WindowCase {
  const char* what;
  std::string in;
  bool reported;
  int columns, rows;
};

// A report is kept whether or not the filter answers, and whatever cuts
// it; one that is not four bytes of size changes nothing.
TEST(TelnetWindowSize, IsTakenFromEachReport) {
  const std::vector<WindowCase> cases = {
      {"70 by 23", bytes({IAC, SB, OPT_NAWS, 0, 70, 0, 23, IAC, SE}), true, 70, 23},
      {"wide and tall", bytes({IAC, SB, OPT_NAWS, 1, 4, 0, 60, IAC, SE}), true, 260, 60},
      {"a 255 doubled inside", bytes({IAC, SB, OPT_NAWS, 0, IAC, IAC, 0, 50, IAC, SE}), true, 255, 50},
      {"a side not known", bytes({IAC, SB, OPT_NAWS, 0, 0, 0, 30, IAC, SE}), true, 0, 30},
      {"the last of two", bytes({IAC, SB, OPT_NAWS, 0, 90, 0, 30, IAC, SE, IAC, SB, OPT_NAWS, 0, 40, 0, 20, IAC, SE}),
       true, 40, 20},
      {"too short", bytes({IAC, SB, OPT_NAWS, 0, 70, 0, IAC, SE}), false, 0, 0},
      {"too long", bytes({IAC, SB, OPT_NAWS, 0, 70, 0, 23, 0, IAC, SE}), false, 0, 0},
      {"another option's", bytes({IAC, SB, 24, 0, 70, 0, 23, IAC, SE}), false, 0, 0},
  };
  for (const WindowCase& c : cases) {
    for (bool answers : {false, true}) {
      for (bool pieces : {false, true}) {
        con::TelnetFilter f;
        f.answers = answers;
        Filtered got = filter(f, "a" + c.in + "b", pieces);
        std::string what = std::string(c.what) + (answers ? ", answering" : "") + (pieces ? ", in pieces" : "");
        EXPECT_EQ(got.data, "ab") << what;
        EXPECT_EQ(f.windowReported, c.reported) << what;
        EXPECT_EQ(f.windowColumns, c.columns) << what;
        EXPECT_EQ(f.windowRows, c.rows) << what;
      }
    }
  }
}

// Two filters that answer, wired to each other, settle after one exchange.
TEST(TelnetAnswers, TwoAnsweringPeersSettle) {
  con::TelnetFilter a, b;
  a.answers = b.answers = true;
  std::string toB, toA;
  con::telnetOpening(a, toB);
  con::telnetOpening(b, toA);
  int rounds = 0;
  while ((!toA.empty() || !toB.empty()) && rounds < 10) {
    std::string data, nextToA, nextToB;
    con::telnetInput(b, reinterpret_cast<const unsigned char*>(toB.data()), toB.size(), data, nextToA);
    con::telnetInput(a, reinterpret_cast<const unsigned char*>(toA.data()), toA.size(), data, nextToB);
    EXPECT_EQ(data, "");
    toA = nextToA, toB = nextToB;
    ++rounds;
  }
  EXPECT_LT(rounds, 3);
}

}  // namespace

// The output stream as the art relies on it: wrap, scroll, cursor moves and
// their stops, the remembered position, colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/ansi.h"
#include "tests/console/console_fixture.h"
#include "tests/support/case_name.h"

namespace {

const std::string E = "\x1b";

struct Expect {
  int row, column;
  char glyph;
  int attribute = -1;  // -1: not checked
};

struct StreamCase {
  const char* name;
  std::string input;  // through the stream, so "\n" arrives as 13 10
  int cursorRow, cursorColumn;
  std::vector<Expect> cells;
  int streamAttribute = -1;
};

std::string repeat(char c, int n) { return std::string(n, c); }

const std::vector<StreamCase> kCases = {
    {"80 glyphs then a line feed leave an empty row", repeat('a', 80) + "\nX", 3, 2, {{2, 1, ' '}, {3, 1, 'X'}}},
    {"80 glyphs then more glyphs continue on the next row", repeat('a', 80) + "X", 2, 2, {{2, 1, 'X'}}},
    {"a glyph at row 25 column 80 scrolls at once", E + "[25;80HZ", 25, 1, {{24, 80, 'Z'}, {25, 80, ' '}}},
    {"ESC[A and a line feed after column 80 go below the full row",
     E + "[5;1H" + repeat('a', 80) + E + "[A\nX", 6, 2, {{5, 80, 'a'}, {6, 1, 'X'}}},
    {"ESC[nC counts from the wrapped row", E + "[3;1H" + repeat('a', 80) + E + "[5CX", 4, 7, {{4, 6, 'X'}}},
    {"ESC[255D reaches column 1", E + "[7;44H" + E + "[255DX", 7, 2, {{7, 1, 'X'}}},
    {"ESC[nC stops at column 80", E + "[7;5H" + E + "[78C", 7, 80, {}},
    {"ESC[D stops at column 1", E + "[7;1H" + E + "[D", 7, 1, {}},
    {"ESC[A stops at row 1", E + "[1;9H" + E + "[A", 1, 9, {}},
    {"a cursor position beyond the screen stops at its edge", E + "[30;90H", 25, 80, {}},
    {"missing numbers in a cursor position mean 1", E + "[9;9H" + E + "[H", 1, 1, {}},
    {"a row alone puts the cursor in column 1", E + "[12H", 12, 1, {}},
    {"ESC[44m then ESC[2J clears to blue", E + "[44m" + E + "[2J", 1, 1, {{1, 1, ' ', 0x17}, {25, 80, ' ', 0x17}}},
    {"ESC[0;37;40m then ESC[2J clears to black",
     E + "[44m" + E + "[2J" + E + "[0;37;40m" + E + "[2J", 1, 1, {{13, 40, ' ', 0x07}}},
    {"\\e[0;m resets like \\e[0m", E + "[1;33;44m" + E + "[0;m", 1, 1, {}, 0x07},
    {"33;44;5;1 is blinking bright yellow on blue", E + "[33;44;5;1mA", 1, 2, {{1, 1, 'A', 158}}},
    {"values after a 0 apply on top of it", E + "[5;44m" + E + "[0;1;34;40mA", 1, 2, {{1, 1, 'A', 0x09}}},
    {"39 is the default foreground", E + "[1;31m" + E + "[39mA", 1, 2, {{1, 1, 'A', 0x0F}}},
    {"ESC[s, line feed, ESC[u keep the cursor on rows 1 to 24",
     E + "[10;7HA" + E + "[s\n" + E + "[u", 10, 8, {{10, 7, 'A'}}},
    {"ESC[s, line feed, ESC[u on row 25 scroll first and come back",
     E + "[25;7HA" + E + "[s\n" + E + "[u", 25, 8, {{24, 7, 'A'}, {25, 7, ' '}}},
    {"bytes 3 and 12 are glyphs, never controls", "A\x03\x0c" "B", 1, 5, {{1, 2, '\x03'}, {1, 3, '\x0c'}, {1, 4, 'B'}}},
    {"sequences outside the inventory are consumed whole",
     "A" + E + "[?25lB" + E + "[3BC" + E + "[5nD" + E + "[1JE" + E + "cF", 1, 7, {{1, 1, 'A'}, {1, 6, 'F'}}},
    {"a broken sequence ends and its breaking byte is drawn", "A" + E + "[1;\x03" "B", 1, 4, {{1, 2, '\x03'}, {1, 3, 'B'}}},
    {"the scroll's new row takes the current attribute", E + "[44m" + E + "[25;1H\n", 25, 1, {{25, 1, ' ', 0x17}}},
};

class StreamCases : public ConsoleTest, public ::testing::WithParamInterface<StreamCase> {};

void checkCase(const con::Console& console, const StreamCase& c) {
  EXPECT_EQ(console.grid.row, c.cursorRow);
  EXPECT_EQ(console.grid.column, c.cursorColumn);
  for (const Expect& e : c.cells) {
    const con::Cell& cell = console.grid.at(e.row, e.column);
    EXPECT_EQ(cell.glyph, static_cast<uint8_t>(e.glyph)) << "row " << e.row << " column " << e.column;
    if (e.attribute >= 0) {
      EXPECT_EQ(cell.attribute, e.attribute) << "row " << e.row << " column " << e.column;
    }
  }
  if (c.streamAttribute >= 0) {
    EXPECT_EQ(console.grid.attribute, c.streamAttribute);
  }
}

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

TEST_P(StreamCases, Whole) {
  write(GetParam().input);
  checkCase(console, GetParam());
}

TEST_P(StreamCases, OneByteAtATime) {
  for (char byte : GetParam().input) write(std::string(1, byte));
  checkCase(console, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Stream, StreamCases, ::testing::ValuesIn(kCases), CaseName());

// A full article page: 22 lines, the newline written after it and the
// prompt's own leading newline put the prompt on row 25 with nothing scrolled.
TEST_F(ConsoleTest, TwentyTwoLinePageLeavesThePromptOnRow25) {
  std::string page = E + "[2J";
  for (int line = 1; line <= 22; ++line) page += "line " + std::to_string(line) + "\n";
  con::puts(page.c_str());
  con::printf("\n   <D>Pgdown");
  EXPECT_EQ(row(1).substr(0, 6), "line 1");
  EXPECT_EQ(row(25).substr(0, 12), "   <D>Pgdown");
}

// A plain page takes the colours the previous page left.
TEST_F(ConsoleTest, PlainPageIsDrawnInThePreviousPagesColour) {
  con::puts((E + "[2J" + E + "[0;36mcyan page\n").c_str());
  con::puts((E + "[2Jplain page\n").c_str());
  EXPECT_EQ(cell(1, 1).glyph, 'p');
  EXPECT_EQ(cell(1, 1).attribute, 0x03);
  EXPECT_EQ(cell(25, 80).attribute, 0x03);  // the clear itself was cyan on black
}

// Every line feed of the stream reaches the console as 13 10.
TEST_F(ConsoleTest, LineFeedsReachTheConsoleAsCarriageReturnLineFeed) {
  std::string log;
  console.streamLog = &log;
  con::puts("ab\ncd");
  EXPECT_EQ(log, "ab\r\ncd\r\n");
  EXPECT_EQ(console.grid.row, 3);
  EXPECT_EQ(console.grid.column, 1);
}

}  // namespace

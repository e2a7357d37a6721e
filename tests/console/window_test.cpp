// The windowed output: its own rectangle and colours over the shared grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/console/console_fixture.h"

namespace {

using WindowTest = ConsoleTest;

TEST_F(WindowTest, TextWrapsAtTheRightColumnToTheLeftColumn) {
  ASSERT_EQ(con::window(10, 5, 14, 7), 1);
  con::cputs("abcdefg");
  EXPECT_EQ(row(5).substr(9, 5), "abcde");
  EXPECT_EQ(row(6).substr(9, 3), "fg ");
  EXPECT_EQ(console.grid.row, 6);
  EXPECT_EQ(console.grid.column, 12);
}

TEST_F(WindowTest, ScrollingMovesTheWindowAlone) {
  write(std::string(80 * 3, '#'));  // rows 1 to 3 full
  ASSERT_EQ(con::window(10, 1, 12, 2), 1);
  con::cputs("abcdefgh");  // wrapping past the bottom row scrolls at once
  EXPECT_EQ(row(1), std::string(9, '#') + "def" + std::string(68, '#'));
  EXPECT_EQ(row(2), std::string(9, '#') + "gh " + std::string(68, '#'));
  EXPECT_EQ(row(3), std::string(80, '#'));
}

TEST_F(WindowTest, ControlBytesMoveWithinTheWindow) {
  ASSERT_EQ(con::window(20, 5, 40, 10), 1);
  con::cputs("ab\ncd");  // "\n" goes down without going back
  EXPECT_EQ(cell(5, 20).glyph, 'a');
  EXPECT_EQ(cell(6, 22).glyph, 'c');
  con::cputs("\r\b\bX");  // "\b" stops at the left edge and erases nothing
  EXPECT_EQ(cell(6, 20).glyph, 'X');
  EXPECT_EQ(cell(6, 22).glyph, 'c');
  con::cputs("\b\b");
  EXPECT_EQ(console.grid.column, 20);
}

TEST_F(WindowTest, RefusedRectanglesChangeNothing) {
  ASSERT_EQ(con::window(5, 6, 30, 12), 1);
  con::cputs("xy");
  const std::vector<std::vector<int>> refused = {
      {0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26}, {10, 5, 9, 6}, {10, 5, 12, 4}};
  for (const auto& r : refused) {
    EXPECT_EQ(con::window(r[0], r[1], r[2], r[3]), 0);
    EXPECT_EQ(console.window.left, 5);
    EXPECT_EQ(console.window.bottom, 12);
    EXPECT_EQ(console.grid.column, 7);
  }
}

TEST_F(WindowTest, ColoursAreTheWindowsOwn) {
  write("\x1b[1;33;44m");  // the stream's colours
  con::textcolor(132);     // blinking red
  con::textbackground(7);
  EXPECT_EQ(console.window.attribute, 0xF4);
  con::textbackground(3);  // the foreground and blink stay
  EXPECT_EQ(console.window.attribute, 0xB4);
  con::textcolor(0);       // the background stays, blink goes
  EXPECT_EQ(console.window.attribute, 0x30);
  con::cputs("W");
  write("S");
  EXPECT_EQ(console.grid.attribute, 0x1E);
  EXPECT_EQ(cell(1, 1).attribute, 0x30);
  EXPECT_EQ(cell(1, 2).attribute, 0x1E);
}

TEST_F(WindowTest, ClrscrFillsTheWindowAndHomesTheCursor) {
  ASSERT_EQ(con::window(12, 5, 55, 15), 1);
  con::textbackground(4);
  con::clrscr();
  EXPECT_EQ(cell(5, 12).attribute, 0x47);
  EXPECT_EQ(cell(15, 55).attribute, 0x47);
  EXPECT_EQ(cell(15, 56).attribute, 0x07);
  EXPECT_EQ(cell(4, 12).attribute, 0x07);
  EXPECT_EQ(console.grid.row, 5);
  EXPECT_EQ(console.grid.column, 12);
}

TEST_F(WindowTest, CprintfPutsTheTextInPlaceOfPercentS) {
  con::cprintf("cannot open %s!", "a.txt");
  EXPECT_EQ(row(1).substr(0, 18), "cannot open a.txt!");
}

TEST_F(WindowTest, GettextAndPuttextRoundTrip) {
  write("\x1b[1;32mhello\x1b[2;1H\x1b[0;5;41mworld");
  unsigned char saved[5 * 2 * 2];
  ASSERT_EQ(con::gettext(1, 1, 5, 2, saved), 1);
  EXPECT_EQ(saved[0], 'h');
  EXPECT_EQ(saved[1], 0x0A);
  EXPECT_EQ(saved[10], 'w');
  EXPECT_EQ(saved[11], 0xC7);
  con::Grid before = console.grid;
  con::window(1, 1, 80, 25);
  con::clrscr();
  ASSERT_EQ(con::puttext(1, 1, 5, 2, saved), 1);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(cell(r, c), before.at(r, c));
  EXPECT_EQ(con::gettext(0, 1, 5, 2, saved), 0);
  EXPECT_EQ(con::puttext(5, 1, 4, 2, saved), 0);
}

// The help box's geometry: 833 glyphs in a 49-column window of 18 rows fill
// 17 rows exactly, scroll nothing, and leave the cursor in the 18th row.
TEST_F(WindowTest, SeventeenFullRowsLeaveTheCursorOnTheNextRow) {
  write("\x1b[21;17Hkeep");
  ASSERT_EQ(con::window(17, 4, 65, 21), 1);
  con::cputs(std::string(833, '=').c_str());
  EXPECT_EQ(console.grid.row, 21);
  EXPECT_EQ(console.grid.column, 17);
  EXPECT_EQ(row(4).substr(16, 49), std::string(49, '='));
  EXPECT_EQ(row(21).substr(16, 4), "keep");
}

}  // namespace

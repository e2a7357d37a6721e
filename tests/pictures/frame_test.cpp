// The grid's stream and its picture: every cell of the PNG in the cell's
// glyph and VGA colours, for grids that change colour everywhere, nowhere,
// and at the edges.
#include <gtest/gtest.h>

#include <random>

#include "pictures/frame.h"
#include "pictures/png.h"
#include "tests/pictures/picture_check.h"
#include "tests/support/case_name.h"

namespace {

using pictures::drawGrid;
using pictures::gridAsAnsi;

// The glyphs a grid may hold in a picture: all but the five an ANSI stream
// cannot carry.
uint8_t carriedGlyph(int n) {
  uint8_t g = static_cast<uint8_t>(n);
  while (!pictures::streamCanCarry(g)) ++g;
  return g;
}

con::Grid everyAttribute() {
  con::Grid grid;
  for (int i = 0; i < 2000; ++i) grid.cells[i / 80][i % 80] = {carriedGlyph(i * 7), static_cast<uint8_t>(i)};
  return grid;
}

// Runs of one colour of random length, random glyphs, blink included.
con::Grid randomRuns(unsigned seed) {
  std::mt19937 random(seed);
  con::Grid grid;
  uint8_t attribute = static_cast<uint8_t>(random());
  for (int i = 0; i < 2000; ++i) {
    if (random() % 4 == 0) attribute = static_cast<uint8_t>(random());
    grid.cells[i / 80][i % 80] = {carriedGlyph(random() % 256), attribute};
  }
  return grid;
}

con::Grid lastCellAlone() {
  con::Grid grid;
  grid.at(25, 80) = {219, 0x8C};  // a blinking bright red block, bottom right
  grid.at(1, 1) = {0, 0x07};      // glyph 0 draws as a blank
  return grid;
}

struct GridCase {
  const char* name;
  con::Grid grid;
  int scale;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class Picture : public ::testing::TestWithParam<GridCase> {};

TEST_P(Picture, EveryCellInItsGlyphAndColours) {
  pictures::Png png = drawGrid(GetParam().grid, GetParam().scale);
  ASSERT_TRUE(png) << png.error;
  EXPECT_EQ(pictest::cellsMismatch(GetParam().grid, pictest::decodePng(png.bytes), GetParam().scale), "");
}

INSTANTIATE_TEST_SUITE_P(Grids, Picture,
                         ::testing::Values(GridCase{"power_on", con::Grid{}, 1},
                                           GridCase{"every_attribute", everyAttribute(), 1},
                                           GridCase{"random_runs_1", randomRuns(1), 1},
                                           GridCase{"random_runs_2", randomRuns(2), 1},
                                           GridCase{"last_cell_alone", lastCellAlone(), 1},
                                           GridCase{"every_attribute_twice_as_large", everyAttribute(), 2},
                                           GridCase{"random_runs_three_times_as_large", randomRuns(3), 3}),
                         CaseName{});

// The plainest stream: 2,000 glyphs, no line ends, and one colour sequence
// for each change of colour, none where it stays.
TEST(GridStream, OneColourSequenceForEachChange) {
  con::Grid grid;
  for (int c = 11; c <= 20; ++c) grid.at(3, c) = {'x', 0x1E};
  grid.at(3, 21) = {'y', 0x1E};
  std::string stream = gridAsAnsi(grid);
  std::string yellowOnBlue = "\x1b[0;1;33;44m", lightGrayOnBlack = "\x1b[0;37;40m";
  std::string expected = std::string(170, ' ') + yellowOnBlue + std::string(10, 'x') + "y" + lightGrayOnBlack +
                         std::string(2000 - 181, ' ');
  EXPECT_EQ(stream, expected);
}

TEST(GridStream, ColourSequenceSetsEveryPartFromAReset) {
  EXPECT_EQ(pictures::colourSequence(0x07), "\x1b[0;37;40m");
  EXPECT_EQ(pictures::colourSequence(0xDE), "\x1b[0;1;5;33;45m");  // blinking yellow on magenta
  EXPECT_EQ(pictures::colourSequence(0x84), "\x1b[0;5;31;40m");   // blinking red, the save box's message
  EXPECT_EQ(pictures::colourSequence(0x30), "\x1b[0;30;46m");     // the help box: black on cyan
}

TEST(GridPicture, RefusesWhatItCannotDrawExactly) {
  con::Grid grid;
  grid.at(7, 12).glyph = 27;
  pictures::Png png = drawGrid(grid);
  EXPECT_FALSE(png);
  EXPECT_EQ(png.error, "the cell at row 7, column 12 holds the byte 27, which an ANSI stream cannot carry as a glyph");
  for (int scale : {0, 9}) EXPECT_EQ(drawGrid(con::Grid{}, scale).error, "the scale must be a whole number from 1 to 8");
}

}  // namespace

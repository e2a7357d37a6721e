// PageOne as drawn: its fixed layout, cell for cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted.h"
#include "content/catalogue.h"

namespace {

constexpr uint8_t kDoubleRule = 0xCD;
constexpr int BLUE = 1, GREEN = 2, CYAN = 3, RED = 4, BRIGHT_CYAN = 11, WHITE = 15;

con::Grid drawPageOne() {
  con::Grid grid;
  con::runScripted([&] {
    con::puts(pageOneScreen);
    grid = con::current().grid;
  }, {});
  return grid;
}

int foreground(const con::Cell& c) { return c.attribute & 0x0F; }

std::string row(const con::Grid& g, int r) { return con::rowText(g, r); }

struct Entry {
  int row;
  std::string text;  // as drawn, "~ Editors' Corner ~ <E>"
  bool left;         // ends at column 37; else begins at column 43
};

const std::vector<Entry> kEntries = {
    {11, "~ Editors' Corner ~ <E>", true},      {11, "<N> ~ NewsStand News ~", false},
    {13, "~ Views and News ~ <V>", true},       {13, "<A> ~ Announcements ~", false},
    {15, "~ Fillers ~ <F>", true},              {15, "<R> ~ Ramblin' on the Keyboard ~", false},
    {17, "~ Humor and Fun ~ <H>", true},        {17, "<S> ~ Software Reviews ~", false},
    {19, "~ BBS NewsStand Ads ~ <B>", true},    {19, "<W> ~ Weekly Guest Columns ~", false},
};

class PageOne : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { grid = drawPageOne(); }
  static con::Grid grid;
};
con::Grid PageOne::grid;

TEST_F(PageOne, DoubleRulesFrameTheNameAndTheEntries) {
  for (int r : {1, 6, 20, 22}) {
    std::string text = row(grid, r);
    int rules = 0;
    for (unsigned char glyph : text) {
      if (glyph != ' ') {
        EXPECT_EQ(glyph, kDoubleRule) << "row " << r;
      }
      rules += glyph == kDoubleRule;
    }
    EXPECT_GE(rules, 70) << "row " << r;
  }
}

TEST_F(PageOne, TheHelpHintStandsAtColumn34OfRow7) { EXPECT_EQ(row(grid, 7).substr(33, 13), "[ F1 = Help ]"); }

TEST_F(PageOne, ThePromptLineStandsAtColumn9OfRow21) {
  std::string prompt = ">> Press a  <HIGHLIGHTED>  key or <Q> to return to your system <<";
  EXPECT_EQ(row(grid, 21).substr(8, prompt.size()), prompt);
  EXPECT_EQ(foreground(grid.at(21, 8 + 36)), 12) << "the quit letter is bright red";
}

TEST_F(PageOne, EntriesStandEitherSideOfTheOrnamentInTheirColours) {
  for (const Entry& e : kEntries) {
    int first = e.left ? 37 - static_cast<int>(e.text.size()) + 1 : 43;
    ASSERT_EQ(row(grid, e.row).substr(first - 1, e.text.size()), e.text) << e.text;
    bool nameBegun = false;
    int inName = 0;  // 0 before, 1 inside, 2 after the name
    for (int i = 0; i < static_cast<int>(e.text.size()); ++i) {
      char c = e.text[i];
      const con::Cell& cell = grid.at(e.row, first + i);
      if (c == '~') {
        EXPECT_EQ(foreground(cell), BLUE) << e.text;
        inName = inName == 0 ? 1 : 2;
        nameBegun = false;
      } else if (c == '<' || c == '>') {
        EXPECT_EQ(foreground(cell), GREEN) << e.text;
      } else if (i > 0 && e.text[i - 1] == '<') {
        EXPECT_EQ(foreground(cell), BRIGHT_CYAN) << e.text;
      } else if (inName == 1 && c != ' ') {
        EXPECT_EQ(foreground(cell), nameBegun ? CYAN : WHITE) << e.text << " at " << i;
        nameBegun = true;
      }
    }
  }
}

TEST_F(PageOne, TheOrnamentIsRedInColumns39To41) {
  for (int r = 11; r <= 19; ++r) {
    bool drawn = false;
    for (int c = 39; c <= 41; ++c) {
      const con::Cell& cell = grid.at(r, c);
      if (cell.glyph == ' ') continue;
      drawn = true;
      EXPECT_EQ(cell.attribute & 0x07, RED) << "row " << r << " column " << c;
    }
    EXPECT_TRUE(drawn) << "row " << r;
    EXPECT_EQ(grid.at(r, 38).glyph, ' ');
    EXPECT_EQ(grid.at(r, 42).glyph, ' ');
  }
}

TEST_F(PageOne, EndsOnRow25InLightGrayWithNothingScrolled) {
  EXPECT_EQ(grid.row, 25);
  EXPECT_EQ(grid.column, 1);
  EXPECT_EQ(grid.attribute, 0x07);
  EXPECT_EQ(row(grid, 23), std::string(80, ' '));
  EXPECT_EQ(static_cast<unsigned char>(row(grid, 1)[0]), kDoubleRule);
}

}  // namespace

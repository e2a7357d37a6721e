// The help box: which text, drawn where, and everything under it put back.
#include "tests/magazine/magazine_test.h"

namespace {

using namespace qvtest;

constexpr int LEFT = 17, TOP = 4, RIGHT = 65, BOTTOM = 21;

// The 17 rows of a help text as the box shows them: a frame of double
// lines, titled, around 13 rows of 45 characters.
std::vector<std::string> helpRows(const std::string& title, const std::vector<std::string>& inside) {
  const std::string blanks(49, ' ');
  std::string rule(45, '\xcd');
  std::size_t side = (45 - title.size()) / 2;
  std::vector<std::string> rows{blanks, " \xc9" + rule.substr(0, side) + title + rule.substr(0, side) + "\xbb "};
  for (const std::string& line : inside) rows.push_back(" \xba" + line + "\xba ");
  rows.push_back(" \xc8" + rule + "\xbc ");
  rows.push_back(blanks);
  return rows;
}

const std::string B45(45, ' ');

const std::vector<std::string> pageOneRows = helpRows(
    " Welcome To Quorvalis Magazine ",
    {B45,
     "   From Page One just hit any key that is    ",
     "    highlighted and you will be taken to     ",
     "    that area of our magazine.  Simple !     ",
     "   You will then be presented with another   ",
     "    menu and several more choices.  F1 will  ",
     "    bring you a help screen from there and   ",
     "              from any article.              ",
     B45,
     "     While on this page you may press        ",
     "               [Q] to QUIT                   ",
     "           [I] for INSTANT QUIT              ",
     B45});

const std::vector<std::string> generalRows = helpRows(
    " Quorvalis Help! ",
    {B45,
     " While reading an article;                   ",
     "          PgUp, [U] = Page Up                ",
     "          PgDn, [D] = Page Down              ",
     "                [B] = First Page             ",
     "                [L] = Last Page              ",
     "               [ESC]= Quit Article           ",
     "               [F2] = Save the present       ",
     "                      article being viewed:  ",
     "                      Press F2 from any page ",
     " From Any Menu; [R] = Go to PageOne          ",
     "           ESC, [Q] = Quit                   ",
     "                [I] = Instant Quit           "});

bool insideBox(int row, int column) { return row >= TOP && row <= BOTTOM && column >= LEFT && column <= RIGHT; }

// The box over the screen before F1: its text in black on cyan on rows 4
// to 20; row 21 and everything outside as before; the cursor resting at
// column 17 of row 21.
void expectBox(const con::Snapshot& before, const con::Snapshot& box, const std::vector<std::string>& rows) {
  ASSERT_EQ(rows.size(), 17u);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const con::Cell& cell = box.grid.at(r, c);
      if (insideBox(r, c) && r < BOTTOM) {
        EXPECT_EQ(cell.glyph, static_cast<uint8_t>(rows[r - TOP][c - LEFT])) << r << "," << c;
        EXPECT_EQ(cell.attribute, 0x30) << r << "," << c;
      } else {
        EXPECT_EQ(cell, before.grid.at(r, c)) << r << "," << c;
      }
    }
  EXPECT_EQ(box.grid.row, BOTTOM);
  EXPECT_EQ(box.grid.column, LEFT);
  EXPECT_EQ(box.window.left, LEFT);
  EXPECT_EQ(box.window.top, TOP);
  EXPECT_EQ(box.window.right, RIGHT);
  EXPECT_EQ(box.window.bottom, BOTTOM);
  EXPECT_EQ(box.stream, "");
}

// After the closing key: every cell as before F1, the window the whole
// screen with the cursor at its top-left cell, and nothing redrawn.
void expectPutBack(const con::Snapshot& before, const con::Snapshot& after) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(after.grid.at(r, c), before.grid.at(r, c)) << r << "," << c;
  EXPECT_EQ(after.grid.attribute, before.grid.attribute);
  EXPECT_EQ(after.window.left, 1);
  EXPECT_EQ(after.window.top, 1);
  EXPECT_EQ(after.window.right, 80);
  EXPECT_EQ(after.window.bottom, 25);
  EXPECT_EQ(after.grid.row, 1);
  EXPECT_EQ(after.grid.column, 1);
  EXPECT_EQ(after.stream, "");
}

// A page with a glyph in every cell of rows 1 to 24 (row 21 included) and
// colours that change along the rows.
std::string busyPageText() {
  std::string page = "\x1b[2J";
  for (int r = 1; r <= 24; ++r) {
    page += "\x1b[" + std::to_string(r) + ";1H\x1b[0;" + std::to_string(31 + r % 7) + "m";
    for (int c = 1; c <= 79; ++c) page += static_cast<char>(r % 2 ? 'a' + (c + r) % 26 : 0xb0 + c % 3);
  }
  return page;
}
const std::string busyPage = busyPageText();
const Screen busyPages[] = {busyPage.c_str()};
const Article busyArticle = {busyPages, 1};

TEST(HelpBox, OnPageOneShowsTheWelcomeTextAndPutsEverythingBack) {
  // Q only closes the box.
  auto r = runProgram({}, {"k", "k", extended(KEY_F1), "Q"});
  ASSERT_EQ(r.snapshots.size(), 5u);
  EXPECT_FALSE(r.exited);
  expectBox(r.snapshots[2], r.snapshots[3], pageOneRows);
  expectPutBack(r.snapshots[2], r.snapshots[4]);
}

TEST(HelpBox, OnASectionMenuShowsTheGeneralTextAndPutsEverythingBack) {
  // ESC only closes the box: the menu stays.
  auto r = runProgram({}, {"k", "k", "E", extended(KEY_F1), "\x1b"});
  ASSERT_EQ(r.snapshots.size(), 6u);
  expectBox(r.snapshots[3], r.snapshots[4], generalRows);
  expectPutBack(r.snapshots[3], r.snapshots[5]);
}

TEST(HelpBox, AtThePagePromptShowsTheGeneralTextAndLeavesTheLegendWhereItWas) {
  int16_t result = 99;
  auto r = runLoop([&] { result = pagePrompt(0, 1); }, {extended(KEY_F1), "I", "D"});
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_EQ(result, 1);
  expectBox(r.snapshots[0], r.snapshots[1], generalRows);
  expectPutBack(r.snapshots[0], r.snapshots[2]);
}

TEST(HelpBox, OverAFullPageEveryCellIsPutBackIncludingRowTwentyOne) {
  auto r = runLoop([] { viewArticle(busyArticle); }, {extended(KEY_F1), "x"});
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_EQ(cells(r.snapshots[0].grid, BOTTOM, LEFT, RIGHT), cells(r.snapshots[2].grid, BOTTOM, LEFT, RIGHT));
  EXPECT_NE(r.snapshots[0].grid.at(BOTTOM, LEFT).glyph, ' ');
  expectBox(r.snapshots[0], r.snapshots[1], generalRows);
  expectPutBack(r.snapshots[0], r.snapshots[2]);
}

TEST(HelpBox, AnExtendedKeyClosesTheBoxOnceAndDoesNotOpenItAgain) {
  // F1 closes with its 0 byte; its scan code goes in the menu's flush.
  auto r = runLoop([] { runSectionMenu(fixtureSection); }, {extended(KEY_F1), extended(KEY_F1)});
  ASSERT_EQ(r.snapshots.size(), 3u);
  expectPutBack(r.snapshots[0], r.snapshots[2]);
}

TEST(HelpBox, WithoutMemoryTheBoxIsShownAndStaysUntilTheNextScreen) {
  auto r = runLoop([] { runSectionMenu(fixtureSection); }, {extended(KEY_F1), "x", "B"}, 0,
                   [](con::Console& console) { console.refuseBlocks = 1; });
  ASSERT_EQ(r.snapshots.size(), 4u);
  expectBox(r.snapshots[0], r.snapshots[1], generalRows);
  for (int row = TOP; row < BOTTOM; ++row) EXPECT_EQ(cells(r.snapshots[2].grid, row, LEFT, RIGHT), generalRows[row - TOP]);
  EXPECT_EQ(r.snapshots[2].stream, "");
  EXPECT_EQ(r.snapshots[3].stream, shown(pictureScreen));
}

TEST(HelpBox, InExpressModeNoExtendedKeyShowsAnything) {
  for (int scanCode : {KEY_F1, KEY_F2, KEY_PGUP, KEY_PGDN, 72}) {
    SCOPED_TRACE(scanCode);
    EXPECT_EQ(runLoop([] { runSectionMenu(fixtureSection); }, {extended(scanCode)}, 1).snapshots[1].writes, 0u);
    uint8_t result = 0;
    runLoop([&] { result = readExtendedKey(HELP_GENERAL); }, {std::string(1, static_cast<char>(scanCode))}, 1);
    EXPECT_EQ(result, ' ');
  }
}

TEST(ExtendedKeys, OnlyF1F2PgUpAndPgDnComeBackAsThemselves) {
  const std::pair<int, int> cases[] = {{KEY_F2, KEY_F2}, {KEY_PGUP, KEY_PGUP}, {KEY_PGDN, KEY_PGDN},
                                       {72, 0}, {80, 0}, {71, 0}, {79, 0}, {61, 0}, {68, 0}, {0, 0}, {200, 0}};
  for (auto [scanCode, expected] : cases) {
    SCOPED_TRACE(scanCode);
    uint8_t result = 99;
    auto r = runLoop([&] { result = readExtendedKey(HELP_PAGEONE); }, {std::string(1, static_cast<char>(scanCode))});
    EXPECT_EQ(result, expected);
    EXPECT_EQ(r.stream, "");
  }
  uint8_t result = 0;
  runLoop([&] { result = readExtendedKey(HELP_PAGEONE); }, {std::string(1, KEY_F1), "x"});
  EXPECT_EQ(result, KEY_F1);
}

}  // namespace

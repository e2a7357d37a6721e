// What the door asks of the reader, on the scripted console: with saving
// off, F2 in an article shows the cannot-save pop-up and nothing is
// opened; a name the opener refuses gets the opener's reason in the save
// box and the article is left, as after a failed open.
#include <gtest/gtest.h>

#include <string>

#include "common/common.h"
#include "console/scripted.h"
#include "content/catalogue.h"
#include "reader/reader.h"
#include "tests/support/save_target.h"

namespace {

const std::string F2 = std::string("\0<", 2);

const Screen kPages[] = {"\x1b[2JPage one", "\x1b[2JPage two"};
const Article kArticle = {kPages, 2};

FILE* refusingOpener(const std::string&) { return nullptr; }

std::string boxRow(const con::Grid& grid, int row) { return con::rowText(grid, row).substr(12, 42); }

TEST(ReaderInTheDoor, WithSavingOffF2ShowsTheCannotSavePopUpAndThenTheFirstPage) {
  TestSaveTarget saves;
  saves.saves = false;
  saves.opener = refusingOpener;
  ScopedSaveTarget installed(&saves);
  con::ScriptResult r = con::runScripted(
      [] {
        expressMode = 0;
        viewArticle(kArticle);
      },
      {"D", F2, " ", "\x1b"});
  ASSERT_GE(r.snapshots.size(), 4u);
  const con::Grid& popUp = r.snapshots[2].grid;
  EXPECT_EQ(boxRow(popUp, 8), "   Sorry.                                 ");
  EXPECT_EQ(boxRow(popUp, 9), "   Articles cannot be saved               ");
  EXPECT_EQ(boxRow(popUp, 10), "   to a file on this board.               ");
  EXPECT_EQ(boxRow(popUp, 12), "   Hit any key to continue. . .           ");
  EXPECT_EQ(popUp.at(5, 12).attribute >> 4, 4) << "the red border of the reader's pop-ups";
  EXPECT_EQ(con::rowText(r.snapshots[3].grid, 1).substr(0, 8), "Page one");
  EXPECT_EQ(saves.opens, 0);
}

TEST(ReaderInTheDoor, ANameTheOpenerRefusedGetsItsReasonAndTheArticleIsLeft) {
  TestSaveTarget saves;
  saves.opener = refusingOpener;
  saves.refusal = "saves no name with / or \\ in it";
  ScopedSaveTarget installed(&saves);
  con::ScriptResult r = con::runScripted(
      [] {
        expressMode = 0;
        viewArticle(kArticle);
        con::puts("left");
        con::getch();
      },
      {F2, "a/b\r", " ", " "});
  ASSERT_GE(r.snapshots.size(), 4u);
  const con::Grid& box = r.snapshots[2].grid;
  EXPECT_EQ(boxRow(box, 12), "  Sorry, Quorvalis Magazine               ");
  EXPECT_EQ(boxRow(box, 13), "  saves no name with / or \\ in it         ");
  EXPECT_EQ(saves.opens, 1);
  EXPECT_NE(r.snapshots[3].stream.find("left"), std::string::npos) << "the article was not left";
}

}  // namespace

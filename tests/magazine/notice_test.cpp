// The notice viewer and its pop-up for F2.
#include "tests/magazine/magazine_test.h"

namespace {

using namespace qvtest;

constexpr int NOTHING = -1;

struct NoticeCase {
  const char* what;
  std::vector<std::string> keys;
  std::vector<int> shows;  // the page each key shows, NOTHING for no output
  bool leaves;
};

TEST(NoticeViewer, PagesLikeAnArticleAndLeavesOnEscOrPastTheLastPage) {
  const NoticeCase cases[] = {
      {"ESC on the first page", {"\x1b"}, {}, true},
      {"ESC on a later page", {"D", "\x1b"}, {1}, true},
      {"D past the last page", {"D", "D", "D"}, {1, 2}, true},
      {"PgDn past the last page", {"L", extended(KEY_PGDN)}, {2}, true},
      {"U, PgUp and B on the first page", {"U", extended(KEY_PGUP), "b"}, {0, 0, 0}, false},
      {"L on the last page", {"L", "l"}, {2, 2}, false},
      {"keys it ignores", {"Q", "R", "I", "\xc4"}, {NOTHING, NOTHING, NOTHING, NOTHING}, false},
  };
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = runLoop([] { viewNotice(fixtureNotice); }, c.keys);
    EXPECT_EQ(r.keysRanOut, !c.leaves);
    ASSERT_EQ(r.snapshots.size(), c.shows.size() + 1);
    // Nothing before the first page: it clears the screen itself.
    EXPECT_EQ(r.snapshots[0].stream, shown(noticePages[0]) + legend);
    for (std::size_t i = 0; i < c.shows.size(); ++i)
      EXPECT_EQ(r.snapshots[i + 1].stream, c.shows[i] == NOTHING ? "" : shown(noticePages[c.shows[i]]) + legend) << i;
  }
}

TEST(NoticeViewer, F2ShowsThatNoticesCannotBeSavedThenTheFirstPage) {
  for (const std::vector<std::string>& toPage : {std::vector<std::string>{}, {"D"}, {"L"}}) {
    SCOPED_TRACE(toPage.size() ? toPage[0] : "first page");
    std::vector<std::string> keys = toPage;
    keys.push_back(extended(KEY_F2));
    keys.push_back("k");
    auto r = runLoop([] { viewNotice(fixtureNotice); }, keys);
    ASSERT_EQ(r.snapshots.size(), keys.size() + 1);
    const con::Snapshot& popUp = r.snapshots[keys.size() - 1];
    EXPECT_EQ(popUp.stream, "");
    const std::pair<int, std::string> lines[] = {
        {7, ""},
        {8, "Sorry."},
        {9, "Announcement and"},
        {10, "NewsStand Information cannot"},
        {11, "be saved to a file."},
        {12, ""},
        {13, "Hit any key to continue. . ."},
        {14, ""},
    };
    for (const auto& [row, text] : lines) {
      std::string expected = (text.empty() ? "" : "   " + text);
      expected.resize(42, ' ');
      EXPECT_EQ(cells(popUp.grid, row, 13, 54), expected) << row;
    }
    EXPECT_EQ(popUp.grid.at(8, 16).attribute, 0x70);
    EXPECT_EQ(popUp.grid.at(5, 12).attribute & 0x70, 0x40);
    EXPECT_EQ(popUp.grid.row, 13);
    EXPECT_EQ(popUp.grid.column, 44);
    EXPECT_EQ(r.snapshots.back().stream, shown(noticePages[0]) + legend);
  }
}

TEST(NoticeViewer, AnExtendedKeyClosingThePopUpLeavesItsScanCodeToTheFlush) {
  // F10's scan code is 68, "D": dropped, not taken as the next page.
  auto r = runLoop([] { viewNotice(fixtureNotice); }, {extended(KEY_F2), extended(68)});
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_EQ(r.snapshots[2].stream, shown(noticePages[0]) + legend);
}

TEST(NoticeViewer, InExpressModeF2DoesNothing) {
  auto r = runLoop([] { viewNotice(fixtureNotice); }, {extended(KEY_F2)}, 1);
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_EQ(r.snapshots[1].writes, 0u);
}

TEST(NoticeViewer, TheIssuesNoticesHaveTheirPageCountsFromPageOne) {
  struct Case {
    const char* key;
    const Screen* pages;
    int16_t count;
  };
  for (const Case& c : {Case{"N", newsStandNewsPages, 4}, Case{"a", announcementsPages, 5}}) {
    SCOPED_TRACE(c.key);
    auto r = runProgram({"/0"}, {c.key, "L", "D"});
    ASSERT_EQ(r.snapshots.size(), 4u);
    EXPECT_EQ(r.snapshots[2].stream, shown(c.pages[c.count - 1]) + legend);
    EXPECT_EQ(r.snapshots[3].stream, shown(pageOneScreen));
  }
}

}  // namespace

// The article viewer: paging, leaving, and where a save ends.
#include "tests/magazine/magazine_test.h"

namespace {

using namespace qvtest;

constexpr int NOTHING = -1;  // the key wrote nothing

struct ViewCase {
  const char* what;
  const Article* article;
  std::vector<std::string> keys;  // one a wait
  std::vector<int> shows;         // the page each key shows, or NOTHING
  bool leaves;                    // the last key leaves the article
  int16_t express = 0;
};

TEST(ArticleViewer, PagesMoveByTheirKeysAndDoNotWrapPastTheLastPage) {
  const Article* three = &threePageArticle;
  const Article* one = &onePageArticle;
  const ViewCase cases[] = {
      {"D through the article", three, {"D", "d", "D"}, {1, 2}, true},
      {"PgDn through the article", three, {extended(KEY_PGDN), extended(KEY_PGDN), extended(KEY_PGDN)}, {1, 2}, true},
      {"L then U", three, {"L", "U", "u"}, {2, 1, 0}, false},
      {"L then PgUp", three, {"L", extended(KEY_PGUP)}, {2, 1}, false},
      {"U, PgUp and B on the first page", three, {"U", extended(KEY_PGUP), "B"}, {0, 0, 0}, false},
      {"L on the last page", three, {"L", "L"}, {2, 2}, false},
      {"B from the last page", three, {"l", "b"}, {2, 0}, false},
      {"ESC", three, {"D", "\x1b"}, {1}, true},
      {"keys the viewer ignores", three, {"Q", "R", "I", extended(72)}, {NOTHING, NOTHING, NOTHING, NOTHING}, false},
      {"a one-page article: D leaves", one, {"D"}, {}, true},
      {"a one-page article: PgDn leaves", one, {extended(KEY_PGDN)}, {}, true},
      {"a one-page article: U, B, L stay", one, {"U", "B", "L", extended(KEY_PGUP)}, {0, 0, 0, 0}, false},
      {"express mode: F2, PgDn, PgUp do nothing", three,
       {extended(KEY_F2), extended(KEY_PGDN), "D", extended(KEY_PGUP), "U"}, {NOTHING, NOTHING, 1, NOTHING, 0}, false, 1},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = runLoop([&] { viewArticle(*c.article); }, c.keys, c.express);
    EXPECT_EQ(r.keysRanOut, !c.leaves);
    ASSERT_EQ(r.snapshots.size(), c.shows.size() + 1);
    EXPECT_EQ(r.snapshots[0].stream, "\x1b[2J" + shown(c.article->pages[0]) + legend);
    for (std::size_t i = 0; i < c.shows.size(); ++i) {
      int page = c.shows[i];
      EXPECT_EQ(r.snapshots[i + 1].stream, page == NOTHING ? "" : shown(c.article->pages[page]) + legend) << i;
      if (page == NOTHING) {
        EXPECT_EQ(r.snapshots[i + 1].writes, 0u) << i;
      }
    }
    // Leaving writes nothing: the caller shows its own screen.
    std::string seen;
    for (const con::Snapshot& s : r.snapshots) seen += s.stream;
    EXPECT_EQ(r.stream, seen);
  }
}

TEST(ArticleViewer, LeavingReturnsToTheMenuAndEnteringAgainStartsOnTheFirstPage) {
  auto r = runLoop([] { runSectionMenu(fixtureSection); }, {"A", "L", "D", "a", "L", "\x1b", "A"});
  ASSERT_EQ(r.snapshots.size(), 8u);
  EXPECT_EQ(r.snapshots[3].stream, shown(fixtureSection.menu));
  EXPECT_EQ(r.snapshots[6].stream, shown(fixtureSection.menu));
  EXPECT_EQ(r.snapshots[7].stream, "\x1b[2J" + shown(threePages[0]) + legend);
}

class ArticleSave : public InTempDir {};

TEST_F(ArticleSave, F2OnAnyPageWritesEveryPageAndEndsOnTheFirstPage) {
  for (const std::vector<std::string>& toPage : {std::vector<std::string>{}, {"D"}, {"L"}}) {
    SCOPED_TRACE(toPage.size() ? toPage[0] : "first page");
    std::vector<std::string> keys = toPage;
    keys.push_back(extended(KEY_F2));
    keys.push_back("out.txt\r");
    keys.push_back("D");
    auto r = runLoop([] { viewArticle(threePageArticle); }, keys);
    ASSERT_EQ(r.snapshots.size(), keys.size() + 1);
    std::size_t afterSave = keys.size() - 1;
    EXPECT_EQ(r.snapshots[afterSave].stream, shown(threePages[0]) + legend);
    EXPECT_EQ(r.snapshots[afterSave + 1].stream, shown(threePages[1]) + legend);
    EXPECT_EQ(slurp("out.txt"), "Page one\r\nPage two\r\nPage three\r\n");
    EXPECT_EQ(saveFile, nullptr);
  }
}

TEST_F(ArticleSave, EscInTheDialogReturnsToTheMenuAndCreatesNoFile) {
  auto r = runLoop([] { runSectionMenu(fixtureSection); }, {"A", "L", extended(KEY_F2), "ab\x1b", "\x1b"});
  ASSERT_EQ(r.snapshots.size(), 5u);
  EXPECT_EQ(r.snapshots[4].stream, shown(fixtureSection.menu));
  EXPECT_FALSE(r.keysRanOut);
  EXPECT_TRUE(filesHere().empty());
}

TEST_F(ArticleSave, AFailedOpenReturnsToTheMenuAfterOneKey) {
  auto r = runLoop([] { runSectionMenu(fixtureSection); }, {"D", extended(KEY_F2), "no/such/dir/x\r", "k", "\x1b"});
  ASSERT_EQ(r.snapshots.size(), 5u);
  EXPECT_EQ(r.snapshots[3].stream, "");
  EXPECT_EQ(cells(r.snapshots[3].grid, 13, 13, 39), "  cannot open no/such/dir/x");
  EXPECT_EQ(r.snapshots[4].stream, shown(fixtureSection.menu));
}

}  // namespace

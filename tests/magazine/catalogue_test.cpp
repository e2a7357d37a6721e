// The issue's own catalogue through the loops: every item opens from its
// menu, every article has the pages the table of contents gives it.
#include "tests/magazine/magazine_test.h"

namespace {

using namespace qvtest;

const SectionItem* itemOf(const Section& section, char key) {
  for (int16_t i = 0; i < section.itemCount; ++i)
    if (section.items[i].key == key) return &section.items[i];
  return nullptr;
}

struct ArticleEntry {
  const char* section;
  const Section* menu;
  char key;
  int16_t pages;
};

const ArticleEntry articles[] = {
    {"Editors' Corner", &editorsCorner, 'A', 2},          {"Editors' Corner", &editorsCorner, 'B', 6},
    {"Views and News", &viewsAndNews, 'A', 8},            {"Views and News", &viewsAndNews, 'B', 4},
    {"Views and News", &viewsAndNews, 'C', 2},            {"Fillers", &fillers, 'B', 3},
    {"Fillers", &fillers, 'C', 2},                        {"Fillers", &fillers, 'D', 10},
    {"Fillers", &fillers, 'E', 12},                       {"Software Reviews", &softwareReviews, 'A', 4},
    {"Software Reviews", &softwareReviews, 'B', 3},       {"Software Reviews", &softwareReviews, 'C', 3},
    {"Software Reviews", &softwareReviews, 'D', 1},       {"Software Reviews", &softwareReviews, 'E', 1},
    {"Software Reviews", &softwareReviews, 'F', 1},       {"Humor and Fun", &humorAndFun, 'A', 11},
    {"Humor and Fun", &humorAndFun, 'B', 1},              {"Humor and Fun", &humorAndFun, 'C', 3},
    {"Ramblin'", &ramblinOnTheKeyboard, 'A', 2},          {"Ramblin'", &ramblinOnTheKeyboard, 'B', 9},
    {"Ramblin'", &ramblinOnTheKeyboard, 'C', 4},          {"Ramblin'", &ramblinOnTheKeyboard, 'D', 4},
    {"Weekly Guest Columns", &weeklyGuestColumns, 'A', 16}, {"Weekly Guest Columns", &weeklyGuestColumns, 'B', 5},
    {"Weekly Guest Columns", &weeklyGuestColumns, 'C', 8},
};

TEST(Catalogue, EveryArticleShowsExactlyItsPagesAndLReachesItsLastPage) {
  for (const ArticleEntry& e : articles) {
    SCOPED_TRACE(std::string(e.section) + " " + e.key);
    const SectionItem* item = itemOf(*e.menu, e.key);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->kind, ITEM_ARTICLE);
    ASSERT_EQ(item->article->pageCount, e.pages);
    const Screen* pages = item->article->pages;

    // D through every page, and past the last one back to the menu.
    std::vector<std::string> keys{std::string(1, e.key)};
    for (int i = 0; i < e.pages; ++i) keys.push_back("D");
    auto r = runLoop([&] { runSectionMenu(*e.menu); }, keys);
    ASSERT_EQ(r.snapshots.size(), keys.size() + 1);
    EXPECT_EQ(r.snapshots[1].stream, "\x1b[2J" + shown(pages[0]) + legend);
    for (int i = 1; i < e.pages; ++i) EXPECT_EQ(r.snapshots[i + 1].stream, shown(pages[i]) + legend) << i;
    EXPECT_EQ(r.snapshots.back().stream, shown(e.menu->menu));

    // The lower-case key, then L.
    auto last = runLoop([&] { runSectionMenu(*e.menu); }, {std::string(1, static_cast<char>(e.key + 32)), "L"});
    ASSERT_EQ(last.snapshots.size(), 3u);
    EXPECT_EQ(last.snapshots[2].stream, shown(pages[e.pages - 1]) + legend);
  }
}

struct ScreenItems {
  const char* section;
  const Section* menu;
  const char* keys;
};

TEST(Catalogue, EverySingleScreenOpensInEitherCaseAndTheMenuComesBack) {
  const ScreenItems sections[] = {
      {"BBS NewsStand Ads", &bbsNewsStandAds, "ABCDEFGHJK"},
      {"The Gallery", &theGallery, "ABCDE"},
  };
  for (const ScreenItems& s : sections) {
    for (const char* k = s.keys; *k; ++k) {
      const SectionItem* item = itemOf(*s.menu, *k);
      SCOPED_TRACE(std::string(s.section) + " " + *k);
      ASSERT_NE(item, nullptr);
      ASSERT_EQ(item->kind, ITEM_SCREEN);
      for (char key : {*k, static_cast<char>(*k + 32)}) {
        auto r = runLoop([&] { runSectionMenu(*s.menu); }, {std::string(1, key), "x"});
        ASSERT_EQ(r.snapshots.size(), 3u);
        EXPECT_EQ(r.snapshots[1].stream, shown(item->screen));
        EXPECT_EQ(r.snapshots[2].stream, shown(s.menu->menu));
      }
    }
  }
}

TEST(Catalogue, IOnBbsNewsStandAdsEndsTheProgram) {
  auto r = runLoop([] { runSectionMenu(bbsNewsStandAds); }, {"I"});
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
}

TEST(Catalogue, SoftwareReviewsDAndEAreTheSamePage) {
  EXPECT_STREQ(itemOf(softwareReviews, 'D')->article->pages[0], itemOf(softwareReviews, 'E')->article->pages[0]);
}

TEST(Catalogue, TheGalleryLeadsBackToFillersAndFillersToPageOne) {
  auto r = runProgram({"/0"}, {"F", "A", "\x1b", "a", "r", "R"});
  ASSERT_EQ(r.snapshots.size(), 7u);
  EXPECT_EQ(r.snapshots[1].stream, shown(fillers.menu));
  EXPECT_EQ(r.snapshots[2].stream, shown(theGallery.menu));
  EXPECT_EQ(r.snapshots[3].stream, shown(fillers.menu));
  EXPECT_EQ(r.snapshots[4].stream, shown(theGallery.menu));
  EXPECT_EQ(r.snapshots[5].stream, shown(fillers.menu));
  EXPECT_EQ(r.snapshots[6].stream, shown(pageOneScreen));
  EXPECT_EQ(itemOf(fillers, 'A')->subMenu, &theGallery);
}

}  // namespace

// The issue's own catalogue through the loops: every item opens from its
// menu, every article has the pages the packer's table of contents gives it.
#include <map>

#include "tests/magazine/magazine_test.h"
#include "tools/pack/catalogue_rules.h"

namespace {

using namespace qvtest;

const SectionItem* itemOf(const Section& section, char key) {
  for (int16_t i = 0; i < section.itemCount; ++i)
    if (section.items[i].key == key) return &section.items[i];
  return nullptr;
}

// The sections as the packer's table of contents names them.
const Section* sectionNamed(const std::string& name) {
  static const std::map<std::string, const Section*> sections = {
      {"editorsCorner", &editorsCorner},     {"viewsAndNews", &viewsAndNews},
      {"fillers", &fillers},                 {"theGallery", &theGallery},
      {"softwareReviews", &softwareReviews}, {"bbsNewsStandAds", &bbsNewsStandAds},
      {"humorAndFun", &humorAndFun},         {"ramblinOnTheKeyboard", &ramblinOnTheKeyboard},
      {"weeklyGuestColumns", &weeklyGuestColumns},
  };
  auto found = sections.find(name);
  return found == sections.end() ? nullptr : found->second;
}

struct ArticleEntry {
  std::string section;
  const Section* menu;
  char key;
  int16_t pages;
};

// Every article of the table of contents, with the pages it gives it.
std::vector<ArticleEntry> everyArticle() {
  std::vector<ArticleEntry> articles;
  for (const pack::WantedSection& s : pack::tableOfContents())
    for (const pack::WantedItem& item : s.items)
      if (item.kind == pack::Want::Article)
        articles.push_back({s.name, sectionNamed(s.name), item.key, static_cast<int16_t>(item.pages)});
  return articles;
}

TEST(Catalogue, EveryArticleShowsExactlyItsPagesAndLReachesItsLastPage) {
  std::vector<ArticleEntry> articles = everyArticle();
  ASSERT_FALSE(articles.empty());
  for (const ArticleEntry& e : articles) {
    SCOPED_TRACE(e.section + " " + e.key);
    ASSERT_NE(e.menu, nullptr);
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

TEST(Catalogue, EverySingleScreenOpensInEitherCaseAndTheMenuComesBack) {
  int screens = 0;
  for (const pack::WantedSection& s : pack::tableOfContents()) {
    const Section* menu = sectionNamed(s.name);
    for (const pack::WantedItem& wanted : s.items) {
      if (wanted.kind != pack::Want::Screen) continue;
      ++screens;
      SCOPED_TRACE(std::string(s.name) + " " + wanted.key);
      ASSERT_NE(menu, nullptr);
      const SectionItem* item = itemOf(*menu, wanted.key);
      ASSERT_NE(item, nullptr);
      ASSERT_EQ(item->kind, ITEM_SCREEN);
      for (char key : {wanted.key, static_cast<char>(wanted.key + 32)}) {
        auto r = runLoop([&] { runSectionMenu(*menu); }, {std::string(1, key), "x"});
        ASSERT_EQ(r.snapshots.size(), 3u);
        EXPECT_EQ(r.snapshots[1].stream, shown(item->screen));
        EXPECT_EQ(r.snapshots[2].stream, shown(menu->menu));
      }
    }
  }
  EXPECT_GT(screens, 0);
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

// The section menu loop, with a small fixture section.
#include "tests/magazine/magazine_test.h"

namespace {

using namespace qvtest;

struct ItemCase {
  const char* key;
  std::string opened;  // what the key shows
};

TEST(SectionMenu, EachItemKeyInEitherCaseOpensItsItemAndTheMenuComesBack) {
  const ItemCase cases[] = {
      {"A", "\x1b[2J" + shown(threePages[0]) + legend},
      {"B", shown(pictureScreen)},
      {"C", shown(subSection.menu)},
      {"D", "\x1b[2J" + shown(onePage[0]) + legend},
  };
  for (const ItemCase& c : cases) {
    for (const std::string& key : {std::string(c.key), lower(c.key)}) {
      SCOPED_TRACE(key);
      // ESC leaves the article or the sub-menu, and dismisses the picture.
      auto r = runLoop([] { runSectionMenu(fixtureSection); }, {key, "\x1b"});
      ASSERT_EQ(r.snapshots.size(), 3u);
      EXPECT_EQ(r.snapshots[0].stream, shown(fixtureSection.menu));
      EXPECT_EQ(r.snapshots[1].stream, c.opened);
      EXPECT_EQ(r.snapshots[2].stream, shown(fixtureSection.menu));
    }
  }
}

TEST(SectionMenu, KeysWithNoEntryWriteNothingAtAll) {
  const std::string ignored[] = {
      "1", " ", "\r", "\n", "E", "z", "\x7f",
      // Letters with the top bit set, the menu's own among them.
      "\xc1", "\xe1", "\xd2", "\xc9", "\xd1", "\x9b", "\xff",
      // Extended keys do nothing here; their scan codes include "I", "Q" and "R".
      extended(KEY_F2), extended(KEY_PGUP), extended(KEY_PGDN), extended(82), extended(72)};
  for (const std::string& key : ignored) {
    SCOPED_TRACE(testing::PrintToString(key));
    auto r = runLoop([] { runSectionMenu(fixtureSection); }, {key});
    EXPECT_TRUE(r.keysRanOut);
    ASSERT_EQ(r.snapshots.size(), 2u);
    EXPECT_EQ(r.snapshots[1].stream, "");
    EXPECT_EQ(r.snapshots[1].writes, 0u);
  }
}

TEST(SectionMenu, EscAndRReturnToTheCaller) {
  for (const char* key : {"\x1b", "R", "r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(key)));
    auto r = runLoop([] { runSectionMenu(fixtureSection); }, {key});
    EXPECT_FALSE(r.keysRanOut);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.stream, shown(fixtureSection.menu));
  }
}

TEST(SectionMenu, IEndsTheProgramAtOnceAndQThroughTheClosingScreens) {
  for (const char* key : {"I", "i"}) {
    auto r = runLoop([] { runSectionMenu(fixtureSection); }, {key});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.snapshots.back().writes, 0u);
  }
  for (const char* key : {"Q", "q"}) {
    auto r = runLoop([] { runSectionMenu(fixtureSection); }, {key, "k"}, 1);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.snapshots.size(), 3u);
    EXPECT_EQ(r.snapshots[1].stream, shown(finalScreen));
    EXPECT_EQ(r.snapshots[2].stream, shown(resetText));
  }
}

TEST(SectionMenu, TheSubMenuReturnsToItsSectionAndItsIAndQEndTheProgram) {
  auto back = runLoop([] { runSectionMenu(fixtureSection); }, {"C", "a", "k", "r"});
  ASSERT_EQ(back.snapshots.size(), 5u);
  EXPECT_EQ(back.snapshots[2].stream, shown(subPictureScreen));
  EXPECT_EQ(back.snapshots[3].stream, shown(subSection.menu));
  EXPECT_EQ(back.snapshots[4].stream, shown(fixtureSection.menu));

  auto instant = runLoop([] { runSectionMenu(fixtureSection); }, {"c", "I"});
  EXPECT_TRUE(instant.exited);
  EXPECT_EQ(instant.snapshots.back().writes, 0u);

  auto quit = runLoop([] { runSectionMenu(fixtureSection); }, {"C", "q", "k"}, 1);
  EXPECT_TRUE(quit.exited);
  EXPECT_EQ(quit.status, 0);
  EXPECT_EQ(quit.snapshots.back().stream, shown(resetText));
}

TEST(SectionMenu, AKeyTypedWhileASingleScreenIsWrittenDismissesIt) {
  // "A" ends the picture's wait instead of opening the article.
  auto r = runLoop([] { runSectionMenu(fixtureSection); }, {"BA"});
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_EQ(r.snapshots[1].stream, shown(pictureScreen) + shown(fixtureSection.menu));
}

TEST(SectionMenu, AnExtendedKeyOnASingleScreenDismissesItAndOpensNoHelp) {
  auto r = runLoop([] { runSectionMenu(fixtureSection); }, {"B", extended(KEY_F1)});
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_EQ(r.snapshots[2].stream, shown(fixtureSection.menu));
  // The screen is as after a plain key: no box was drawn.
  auto plain = runLoop([] { runSectionMenu(fixtureSection); }, {"B", "x"});
  EXPECT_EQ(r.snapshots[2].grid, plain.snapshots[2].grid);
  EXPECT_EQ(r.snapshots[2].window.left, 1);
}

TEST(SectionMenu, KeysTypedWhileTheMenuIsWrittenAreDropped) {
  // "x" is ignored; the flush before the next read drops "A".
  auto r = runLoop([] { runSectionMenu(fixtureSection); }, {"xA"});
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_EQ(r.snapshots[1].stream, "");
  // An article left returns to a menu whose flush drops what was typed.
  auto after = runLoop([] { runSectionMenu(fixtureSection); }, {"D", "\x1b" "B"});
  ASSERT_EQ(after.snapshots.size(), 3u);
  EXPECT_EQ(after.snapshots[2].stream, shown(fixtureSection.menu));
}

}  // namespace

// The program entry and PageOne, run whole with the issue's catalogue.
#include "tests/magazine/magazine_test.h"

namespace {

using namespace qvtest;

struct SwitchCase {
  std::vector<std::string> args;
  bool express;
};

TEST(Entry, OnlyAFirstArgumentOfExactlySlashZeroSkipsTheCoverScreens) {
  const SwitchCase cases[] = {
      {{}, false},           {{"/0"}, true},    {{"/0", "x"}, true}, {{"/0", "/0"}, true},
      {{"/0x"}, false},      {{"-0"}, false},   {{"x", "/0"}, false}, {{"/"}, false},
      {{"/00"}, false},      {{"/O"}, false},   {{""}, false},       {{" /0"}, false},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    if (c.express) {
      // PageOne needs no key; F1 shows nothing; Q shows only the final screen.
      auto r = runProgram(c.args, {extended(KEY_F1), "Q"});
      ASSERT_EQ(r.snapshots.size(), 3u);
      EXPECT_EQ(r.snapshots[0].stream, shown(pageOneScreen));
      EXPECT_EQ(r.snapshots[1].stream, "");
      EXPECT_EQ(r.snapshots[1].writes, 0u);
      EXPECT_EQ(r.snapshots[2].stream, shown(finalScreen));
    } else {
      auto r = runProgram(c.args, {"k", "k"});
      ASSERT_EQ(r.snapshots.size(), 3u);
      EXPECT_EQ(r.snapshots[0].stream, shown(coverScreen));
      EXPECT_EQ(r.snapshots[1].stream, shown(creditsScreen));
      EXPECT_EQ(r.snapshots[2].stream, shown(pageOneScreen));
    }
  }
}

struct TypeAheadCase {
  const char* what;
  std::vector<std::string> batches;
  std::vector<std::string> streams;  // at each wait
};

TEST(Entry, KeysTypedWhileACoverScreenIsWrittenAreDropped) {
  const TypeAheadCase cases[] = {
      {"a key typed after the cover's key", {"aE"}, {shown(coverScreen), shown(creditsScreen)}},
      {"a key typed after the masthead's key", {"a", "bE"},
       {shown(coverScreen), shown(creditsScreen), shown(pageOneScreen)}},
      // The 0 byte ends the wait; the scan code goes in the next flush.
      {"an extended key at the cover", {extended(KEY_F1)}, {shown(coverScreen), shown(creditsScreen)}},
      {"an extended key at the masthead", {"a", extended(KEY_PGDN)},
       {shown(coverScreen), shown(creditsScreen), shown(pageOneScreen)}},
  };
  for (const TypeAheadCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = runProgram({}, c.batches);
    EXPECT_TRUE(r.keysRanOut);
    ASSERT_EQ(r.snapshots.size(), c.streams.size());
    for (std::size_t i = 0; i < c.streams.size(); ++i) EXPECT_EQ(r.snapshots[i].stream, c.streams[i]) << i;
  }
}

struct PageOneEntry {
  const char* key;
  const Section* section;  // or, for a notice, its first page
  const Screen* noticePages;
};

TEST(PageOne, EachKeyInEitherCaseOpensItsEntryAndPageOneIsShownAgainOnReturn) {
  const PageOneEntry entries[] = {
      {"E", &editorsCorner, nullptr},        {"V", &viewsAndNews, nullptr},
      {"F", &fillers, nullptr},              {"H", &humorAndFun, nullptr},
      {"B", &bbsNewsStandAds, nullptr},      {"R", &ramblinOnTheKeyboard, nullptr},
      {"S", &softwareReviews, nullptr},      {"W", &weeklyGuestColumns, nullptr},
      {"N", nullptr, newsStandNewsPages},    {"A", nullptr, announcementsPages},
  };
  for (const PageOneEntry& e : entries) {
    for (const std::string& key : {std::string(e.key), lower(e.key)}) {
      SCOPED_TRACE(key);
      auto r = runProgram({"/0"}, {key, "\x1b"});
      ASSERT_EQ(r.snapshots.size(), 3u);
      EXPECT_EQ(r.snapshots[1].stream, e.section ? shown(e.section->menu) : shown(e.noticePages[0]) + legend);
      EXPECT_EQ(r.snapshots[2].stream, shown(pageOneScreen));
      EXPECT_FALSE(r.exited);
    }
  }
}

TEST(PageOne, KeysOutsideTheTableWriteNothingAtAll) {
  const std::string ignored[] = {
      "\x1b", "\r", " ", "0", "9", "x", "D", "L", "Z", "\x7f",
      // 128 to 255 match nothing, not even a letter with the top bit set.
      "\x80", "\xc5", "\xe5", "\xc9", "\xd1", "\xff",
      // Extended keys other than F1; PgUp's scan code is "I", PgDn's "Q".
      extended(KEY_F2), extended(KEY_PGUP), extended(KEY_PGDN), extended(72), extended(68), extended(82)};
  for (const std::string& key : ignored) {
    SCOPED_TRACE(testing::PrintToString(key));
    auto r = runProgram({}, {"k", "k", key});
    ASSERT_EQ(r.snapshots.size(), 4u);
    EXPECT_TRUE(r.keysRanOut);
    EXPECT_EQ(r.snapshots[3].stream, "");
    EXPECT_EQ(r.snapshots[3].writes, 0u);
    EXPECT_EQ(r.snapshots[3].grid, r.snapshots[2].grid);
  }
}

TEST(PageOne, KeysTypedWhileASectionMenuIsWrittenAreDropped) {
  // "A" would open the editorial; the menu's flush drops it.
  auto r = runProgram({"/0"}, {"EA"});
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_EQ(r.snapshots[1].stream, shown(editorsCorner.menu));
}

TEST(PageOne, InstantQuitEndsAtOnceAndLeavesPageOneOnTheScreen) {
  for (const char* key : {"I", "i"}) {
    SCOPED_TRACE(key);
    auto r = runProgram({}, {"k", "k", key});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.snapshots.size(), 4u);
    EXPECT_EQ(r.snapshots[3].stream, "");
    EXPECT_EQ(r.snapshots[3].writes, 0u);
    EXPECT_EQ(r.finalGrid, r.snapshots[2].grid);
  }
}

}  // namespace

// The ways out: the closing screens, the colour reset, the exit status.
#include "tests/magazine/magazine_test.h"

namespace {

using namespace qvtest;

struct QuitCase {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::string> batches;
  std::vector<std::string> streams;  // from the wait where Q was pressed on
};

TEST(Closing, QuitShowsTheClosingScreensThenTheResetTwiceFromPageOneAndOnceFromAMenu) {
  const std::string reset = shown(resetText);
  const QuitCase cases[] = {
      {"Q on PageOne", {}, {"k", "k", "Q", "1", "2", "3"},
       {shown(closingPoemScreen), shown(closingBannerScreen), shown(finalScreen), reset + reset}},
      {"q on PageOne", {}, {"k", "k", "q", "1", "2", "3"},
       {shown(closingPoemScreen), shown(closingBannerScreen), shown(finalScreen), reset + reset}},
      {"Q on PageOne, express", {"/0"}, {"Q", "1"}, {shown(finalScreen), reset + reset}},
      {"Q in a menu", {}, {"k", "k", "E", "Q", "1", "2", "3"},
       {shown(closingPoemScreen), shown(closingBannerScreen), shown(finalScreen), reset}},
      {"q in a menu, express", {"/0"}, {"S", "q", "1"}, {shown(finalScreen), reset}},
      {"Q in The Gallery, express", {"/0"}, {"F", "A", "Q", "1"}, {shown(finalScreen), reset}},
      // The 0 byte ends the poem's wait, the scan code the banner's.
      {"an extended key on the poem", {}, {"k", "k", "Q", extended(72), "1"},
       {shown(closingPoemScreen), shown(closingBannerScreen) + shown(finalScreen), reset + reset}},
      // A second Q typed at once ends the poem's wait.
      {"Q twice in quick succession", {}, {"k", "k", "QQ", "2", "3"},
       {shown(closingPoemScreen) + shown(closingBannerScreen), shown(finalScreen), reset + reset}},
  };
  for (const QuitCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = runProgram(c.args, c.batches);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.keysRanOut);
    ASSERT_GE(r.snapshots.size(), c.streams.size());
    std::size_t first = r.snapshots.size() - c.streams.size();
    for (std::size_t i = 0; i < c.streams.size(); ++i) EXPECT_EQ(r.snapshots[first + i].stream, c.streams[i]) << i;
  }
}

TEST(Closing, InstantQuitFromAMenuOrTheGalleryWritesNothingMore) {
  const std::vector<std::string> cases[] = {{"E", "I"}, {"B", "i"}, {"F", "A", "I"}, {"F", "a", "i"}};
  for (const auto& batches : cases) {
    SCOPED_TRACE(testing::PrintToString(batches));
    auto r = runProgram({"/0"}, batches);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.snapshots.back().stream, "");
    EXPECT_EQ(r.snapshots.back().writes, 0u);
  }
}

}  // namespace

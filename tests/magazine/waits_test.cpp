// Which waits drop the keys typed before them and which take such a key at
// once: each row types a key ahead, in the same batch as the key before, and
// says whether the wait it reaches must block.
#include <algorithm>

#include "tests/magazine/magazine_test.h"

namespace {

using namespace qvtest;

struct WaitCase {
  const char* wait;
  std::function<void()> loop;
  std::vector<std::string> batches;  // in the last, the later keys are typed ahead
  bool blocksAgain;   // the typed-ahead key was dropped, so the program waits
  Screen waitingOn;   // what the program shows at that wait, when it blocks
};

void onPageOneFromAMenu() {
  expressMode = 1;
  runMagazine(2, std::vector<char*>{const_cast<char*>("quorvalis"), const_cast<char*>("/0"), nullptr}.data());
}

TEST(Waits, TypedAheadKeysAreDroppedOnlyWhereTheLoopsFlush) {
  const WaitCase cases[] = {
      // ESC leaves the menu; the A typed after it must not open Announcements.
      {"PageOne after a menu", onPageOneFromAMenu, {"E", "\x1b" "A"}, true, pageOneScreen},
      // The x typed after F1 closes the help box at once.
      {"the help box", [] { runSectionMenu(fixtureSection); }, {extended(KEY_F1) + "x"}, false, nullptr},
      // The x typed after F2 closes the notice's pop-up at once.
      {"the cannot-save pop-up", [] { viewNotice(fixtureNotice); }, {extended(KEY_F2) + "x"}, false, nullptr},
      // The x typed after the name closes the open failure's message at once.
      {"the open failure", [] { viewArticle(threePageArticle); }, {extended(KEY_F2) + "no/such/dir\rx"}, false,
       nullptr},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.wait);
    auto r = runLoop(c.loop, c.batches);
    std::size_t waits = c.batches.size() + (c.blocksAgain ? 1 : 0);
    if (c.blocksAgain) {
      ASSERT_EQ(r.snapshots.size(), waits);
      EXPECT_TRUE(r.keysRanOut);
      EXPECT_TRUE(r.snapshots.back().stream.ends_with(shown(c.waitingOn)));
    } else {
      // Back at the loop's own wait, or out of it, with no wait in between.
      ASSERT_LE(r.snapshots.size(), waits + 1);
      if (r.snapshots.size() == waits + 1) {
        const con::Grid& now = r.snapshots.back().grid;
        const con::Grid& before = r.snapshots[waits - 1].grid;
        EXPECT_TRUE(std::equal(&now.cells[0][0], &now.cells[0][0] + con::kRows * con::kColumns, &before.cells[0][0]));
      }
    }
  }
}

}  // namespace

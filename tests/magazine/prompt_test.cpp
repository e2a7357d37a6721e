// The page prompt: its legend and its key table.
#include "tests/magazine/magazine_test.h"

namespace {

using namespace qvtest;

struct PromptCase {
  int16_t current, pageCount;
  std::string key;
  int16_t result;
};

TEST(PagePrompt, EachKeyGivesItsResult) {
  const PromptCase cases[] = {
      {0, 3, "D", 1},       {0, 3, "d", 1},       {2, 3, "D", 3},  // past the last page
      {1, 3, "U", 0},       {2, 3, "u", 1},       {0, 3, "U", 0},
      {2, 3, "B", 0},       {1, 3, "b", 0},       {0, 3, "B", 0},
      {0, 3, "L", 2},       {1, 3, "l", 2},       {2, 3, "L", 2},
      {1, 3, "\x1b", PAGE_LEAVE},
      {1, 3, extended(KEY_PGDN), 2}, {2, 3, extended(KEY_PGDN), 3},
      {1, 3, extended(KEY_PGUP), 0}, {0, 3, extended(KEY_PGUP), 0},
      {2, 3, extended(KEY_F2), PAGE_SAVE},
      // A one-page text.
      {0, 1, "D", 1}, {0, 1, extended(KEY_PGDN), 1}, {0, 1, "U", 0}, {0, 1, extended(KEY_PGUP), 0},
      {0, 1, "B", 0}, {0, 1, "L", 0}, {0, 1, "\x1b", PAGE_LEAVE}, {0, 1, extended(KEY_F2), PAGE_SAVE},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.key) + " on page " + std::to_string(c.current) + " of " +
                 std::to_string(c.pageCount));
    int16_t result = 99;
    auto r = runLoop([&] { result = pagePrompt(c.current, c.pageCount); }, {c.key});
    EXPECT_EQ(result, c.result);
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_EQ(r.snapshots[0].stream, legend);
    EXPECT_EQ(r.stream, legend);
  }
}

TEST(PagePrompt, OtherKeysAreIgnoredWithoutWritingTheLegendAgain) {
  const std::string ignored[] = {
      "Q", "I", "R", "q", "i", "r", "x", " ", "\r", "0", "\x7f",
      // Bytes above 127, among them the letters' codes with the top bit set.
      "\x80", "\xc4", "\xe4", "\xd5", "\xc2", "\xcc", "\x9b", "\xff",
      extended(72), extended(80), extended(71), extended(62)};
  for (const std::string& key : ignored) {
    SCOPED_TRACE(testing::PrintToString(key));
    int16_t result = 99;
    auto r = runLoop([&] { result = pagePrompt(1, 3); }, {key, "D"});
    EXPECT_EQ(result, 2);
    ASSERT_EQ(r.snapshots.size(), 2u);
    EXPECT_EQ(r.snapshots[1].stream, "");
    EXPECT_EQ(r.snapshots[1].writes, 0u);
  }
}

TEST(PagePrompt, InExpressModeTheExtendedKeysDoNothingAndTheLettersStillWork) {
  for (int scanCode : {KEY_F1, KEY_F2, KEY_PGUP, KEY_PGDN}) {
    SCOPED_TRACE(scanCode);
    int16_t result = 99;
    auto r = runLoop([&] { result = pagePrompt(1, 3); }, {extended(scanCode), "U"}, 1);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(r.snapshots.size(), 2u);
    EXPECT_EQ(r.snapshots[1].writes, 0u);
  }
}

TEST(PagePrompt, KeysTypedBeforeTheWaitAreDropped) {
  // "x" is read and ignored; the flush before the next read drops "D".
  int16_t result = 99;
  runLoop([&] { result = pagePrompt(1, 3); }, {"xD", "U"});
  EXPECT_EQ(result, 0);
  // F10 closes the help box with its 0 byte; its scan code, 68 ("D"), is
  // dropped by the next flush, not taken as D.
  runLoop([&] { result = pagePrompt(1, 3); }, {extended(KEY_F1), extended(68), "B"});
  EXPECT_EQ(result, 0);
}

}  // namespace

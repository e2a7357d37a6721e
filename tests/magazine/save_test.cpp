// The save dialog: the box, the name entry, and the ways a save fails.
#include <sys/stat.h>

#include "tests/magazine/magazine_test.h"
#include "tests/support/save_target.h"

namespace {

using namespace qvtest;

constexpr int BOX_LEFT = 13, BOX_RIGHT = 54, BOX_WIDTH = 42;
constexpr int NAME_ROW = 11;  // the screen row where the name starts, at column 20

struct Dialog {
  int result = -1;
  std::string name;
  con::ScriptResult run;
  con::Window window;  // the window the dialog left active
};

// Runs the dialog alone; a file it opened is closed at once.
Dialog runDialog(std::vector<std::string> batches) {
  Dialog d;
  d.run = runLoop(
      [&] {
        char name[SAVE_NAME_SIZE] = "";
        d.result = askSaveFile(name);
        d.name = name;
        d.window = con::current().window;
        if (saveFile) con::fclose(saveFile);
        saveFile = nullptr;
      },
      std::move(batches));
  return d;
}

// The two box rows of the name as they should read: seven cells of indent,
// then the name, wrapping at the box's right column.
std::vector<std::string> nameRows(const std::string& name) {
  std::string text = std::string(7, ' ') + name;
  text.resize(2 * BOX_WIDTH, ' ');
  return {text.substr(0, BOX_WIDTH), text.substr(BOX_WIDTH)};
}

void expectBoxShowsName(const con::Grid& grid, const std::string& name) {
  std::vector<std::string> rows = nameRows(name);
  EXPECT_EQ(cells(grid, NAME_ROW, BOX_LEFT, BOX_RIGHT), rows[0]);
  EXPECT_EQ(cells(grid, NAME_ROW + 1, BOX_LEFT, BOX_RIGHT), rows[1]);
  for (int c = BOX_LEFT; c <= BOX_RIGHT; ++c) {
    EXPECT_EQ(grid.at(NAME_ROW, c).attribute, 0x70) << c;
    EXPECT_EQ(grid.at(NAME_ROW + 1, c).attribute, 0x70) << c;
  }
}

class SaveDialog : public InTempDir {};

TEST_F(SaveDialog, DrawsItsBoxAndWaitsForTheNameOnRowElevenColumnTwenty) {
  Dialog d = runDialog({"abc\bd\r"});
  const con::Snapshot& asking = d.run.snapshots[0];
  for (int r = 5; r <= 15; ++r)
    for (int c = 12; c <= 55; ++c) {
      bool border = r == 5 || r == 15 || c == 12 || c == 55;
      if (border) {
        EXPECT_EQ(asking.grid.at(r, c).attribute & 0x70, 0x40) << r << "," << c;
        EXPECT_EQ(asking.grid.at(r, c).glyph, ' ') << r << "," << c;
      } else {
        EXPECT_EQ(asking.grid.at(r, c).attribute, 0x70) << r << "," << c;
      }
    }
  EXPECT_EQ(cells(asking.grid, 8, 13, 54), "       Save this article as :             ");
  EXPECT_EQ(cells(asking.grid, 9, 13, 54), "       ( ESC to abort )                   ");
  EXPECT_EQ(asking.grid.row, NAME_ROW);
  EXPECT_EQ(asking.grid.column, 20);
  EXPECT_EQ(asking.stream, "");
  // After Enter: the blinking message two rows down, the window the whole screen.
  const con::Grid& after = d.run.finalGrid;
  EXPECT_EQ(cells(after, 13, 13, 54), "    >>>>>Saving this article<<<<<         ");
  for (int c = 17; c <= 45; ++c) EXPECT_EQ(after.at(13, c).attribute, 0xF4) << c;
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.window.left, 1);
  EXPECT_EQ(d.window.top, 1);
  EXPECT_EQ(d.window.right, 80);
  EXPECT_EQ(d.window.bottom, 25);
  EXPECT_EQ(d.run.stream, "");
}

struct NameCase {
  const char* what;
  std::string keys;
  int result;
  std::string name;      // the name used, and shown in the box
  std::string diskName;  // the file created, when not the name itself
};

TEST_F(SaveDialog, TheNameIsWhatTheKeysLeaveAndTheBoxShowsExactlyThat) {
  const std::string a59(59, 'a');
  const NameCase cases[] = {
      {"a, b, c, Backspace, d, Enter", "abc\bd\r", 0, "abd", ""},
      {"Backspace and Enter on an empty name", "\b\r\b\bab\r", 0, "ab", ""},
      {"Backspace down to empty, then more", "ab\b\b\bcd\r", 0, "cd", ""},
      {"a zero byte adds nothing; the scan code is a character", "a" + extended('H') + "b\r", 0, "aHb", ""},
      {"the 60th character is refused", a59 + "bc\r", 0, a59, ""},
      {"Backspace after a refused character", a59 + "b\bz\r", 0, std::string(58, 'a') + "z", ""},
      {"Backspace across the row's wrap", std::string(35, 'x') + "\b\r", 0, std::string(34, 'x'), ""},
      {"Backspace across the wrap, twice", std::string(36, 'x') + "\b\b\b\r", 0, std::string(33, 'x'), ""},
      {"a zero byte at the end of the row", std::string(34, 'x') + std::string(1, '\0') + "\r", 0,
       std::string(34, 'x'), ""},
      {"a name typed in code page 437 (e acute, a space, the pound sign)", "caf\x82 \x9c\r", 0, "caf\x82 \x9c",
       "caf\xc3\xa9 \xc2\xa3"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    Dialog d = runDialog({c.keys});
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.name, c.name);
    expectBoxShowsName(d.run.finalGrid, c.name);
    // The blinking message stands two rows below the row where the name ended.
    int savingRow = c.name.size() >= 35 ? NAME_ROW + 3 : NAME_ROW + 2;
    EXPECT_EQ(cells(d.run.finalGrid, savingRow, 17, 45), ">>>>>Saving this article<<<<<");
    std::vector<std::string> files = filesHere();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], c.diskName.empty() ? c.name : c.diskName);
    std::filesystem::remove(files[0]);
  }
}

TEST_F(SaveDialog, EscAtAnyPointCreatesNothing) {
  for (const std::string& keys : {std::string("\x1b"), std::string("ab\x1b"), std::string("abc\b\x1b"), std::string(59, 'e') + "f\x1b"}) {
    SCOPED_TRACE(keys);
    Dialog d = runDialog({keys});
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(saveFile, nullptr);
    EXPECT_TRUE(filesHere().empty());
  }
}

struct OpenFailure {
  std::string name;
  int messageRow;  // the row below the name's
};

TEST_F(SaveDialog, AFileThatCannotBeOpenedIsReportedBelowTheNameAndTakesOneKey) {
  const OpenFailure cases[] = {
      {"no/such/dir/x.txt", NAME_ROW + 1},
      {"missing-directory/file-name.txt", NAME_ROW + 1},  // the message wraps
      {".", NAME_ROW + 1},
  };
  for (const OpenFailure& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d = runDialog({c.name + "\r", "k"});
    EXPECT_EQ(d.result, 1);
    EXPECT_FALSE(d.run.keysRanOut);
    ASSERT_EQ(d.run.snapshots.size(), 2u);
    const con::Grid& message = d.run.snapshots[1].grid;
    std::string sorry = "  Sorry, Quorvalis Magazine", cannot = "  cannot open " + c.name;
    EXPECT_EQ(cells(message, c.messageRow, BOX_LEFT, BOX_LEFT + sorry.size() - 1), sorry);
    EXPECT_EQ(cells(message, c.messageRow + 1, BOX_LEFT, BOX_LEFT + std::min<int>(cannot.size(), BOX_WIDTH) - 1),
              cannot.substr(0, BOX_WIDTH));
    EXPECT_EQ(message.at(c.messageRow, BOX_LEFT + 2).attribute, 0x70);
    EXPECT_EQ(saveFile, nullptr);
  }
  EXPECT_TRUE(filesHere().empty());
}

// Opens the file, creating it, so that every write to it fails.
FILE* openWithoutWriting(const std::string& name) {
  std::fclose(std::fopen(name.c_str(), "w"));
  return std::fopen(name.c_str(), "r");
}

const std::string longPage = "\x1b[2J" + std::string(20000, 'x');
const Screen longPages[] = {longPage.c_str()};
const Article longArticle = {longPages, 1};
const SectionItem saveItems[] = {articleItem('A', &threePageArticle), articleItem('B', &longArticle)};
const Section saveSection = {"\x1b[2JSave menu\n", saveItems, 2};

struct WriteFailure {
  const char* what;
  std::string item;
  std::string name;
  TestSaveTarget::Opener opener;
};

TEST_F(SaveDialog, ASaveThatFailsWhileWritingIsReportedAndLeavesTheArticle) {
  const WriteFailure cases[] = {
      {"/dev/full, failing on close", "A", "/dev/full", nullptr},
      {"/dev/full, failing on a write", "B", "/dev/full", nullptr},
      {"a regular file whose writes fail", "A", "broken.txt", openWithoutWriting},
  };
  for (const WriteFailure& c : cases) {
    SCOPED_TRACE(c.what);
    TestSaveTarget target;
    target.opener = c.opener;
    ScopedSaveTarget installed(&target);
    auto r = runLoop([] { runSectionMenu(saveSection); }, {c.item, extended(KEY_F2), c.name + "\r", "k", "\x1b"});
    ASSERT_EQ(r.snapshots.size(), 5u);
    const con::Grid& message = r.snapshots[3].grid;
    EXPECT_EQ(cells(message, 7, BOX_LEFT, BOX_RIGHT), "  Sorry, Quorvalis Magazine               ");
    std::string couldNot = "  could not write " + c.name;
    couldNot.resize(BOX_WIDTH, ' ');
    EXPECT_EQ(cells(message, 8, BOX_LEFT, BOX_RIGHT), couldNot);
    for (int row = 9; row <= 14; ++row) EXPECT_EQ(cells(message, row, BOX_LEFT, BOX_RIGHT), std::string(BOX_WIDTH, ' '));
    EXPECT_EQ(message.at(7, BOX_LEFT + 2).attribute, 0x70);
    EXPECT_EQ(message.at(5, 12).attribute & 0x70, 0x40);
    EXPECT_EQ(r.snapshots[3].stream, "");
    // After one key the article is left, as after a failed open.
    EXPECT_EQ(r.snapshots[4].stream, shown(saveSection.menu));
    EXPECT_FALSE(r.keysRanOut);
    EXPECT_EQ(saveFile, nullptr);
  }
  // The partial regular file is gone; the device is left alone.
  EXPECT_TRUE(filesHere().empty());
  struct stat status;
  ASSERT_EQ(stat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(SaveDialog, AnExistingFileIsOverwrittenWithoutAsking) {
  {
    std::ofstream old("keep.txt", std::ios::binary);
    old << std::string(500, 'o');
  }
  auto r = runLoop([] { viewArticle(threePageArticle); }, {extended(KEY_F2), "keep.txt\r"});
  EXPECT_EQ(r.snapshots.back().stream, shown(threePages[0]) + legend);
  EXPECT_EQ(slurp("keep.txt"), "Page one\r\nPage two\r\nPage three\r\n");
}

}  // namespace

// The keyboard, text files and memory blocks behind the services.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/scripted.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Keyboard, BatchesArriveOnlyWhenTheProgramWaits) {
  std::string seen;
  auto result = con::runScripted(
      [&] {
        seen += con::kbhit() ? 'y' : 'n';  // nothing typed yet
        seen += static_cast<char>(con::getch());
        seen += con::kbhit() ? 'y' : 'n';  // the rest of the batch waits
        seen += static_cast<char>(con::getch());
        seen += con::kbhit() ? 'y' : 'n';  // the next batch is not there yet
        seen += static_cast<char>(con::getch());
        con::getch();
      },
      {"ab", "c"});
  EXPECT_EQ(seen, "nayb" "nc");
  EXPECT_TRUE(result.keysRanOut);
  EXPECT_FALSE(result.exited);
  EXPECT_EQ(result.snapshots.size(), 3u);
}

TEST(Keyboard, GetcheEchoesThroughTheWindow) {
  auto result = con::runScripted(
      [] {
        con::window(10, 3, 20, 4);
        con::textcolor(0);
        con::textbackground(7);
        con::getche();
        con::getche();
      },
      {"k\b"});
  EXPECT_EQ(result.finalGrid.at(3, 10).glyph, 'k');
  EXPECT_EQ(result.finalGrid.at(3, 10).attribute, 0x70);
  EXPECT_EQ(result.finalGrid.row, 3);
  EXPECT_EQ(result.finalGrid.column, 10);
}

TEST(Exit, EndsTheProgramWithItsStatusAndClosesFiles) {
  char path[] = "/tmp/qv-exit-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  auto result = con::runScripted(
      [&] {
        FILE* f = con::takeFile(std::fopen(path, "wb"));
        con::fputc('x', f);
        con::exit(0);
      },
      {});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(slurp(path), "x");
  unlink(path);
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    console.backend = &backend;
    previous = con::install(&console);
    char dir[] = "/tmp/qv-files-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    directory = dir;
  }
  void TearDown() override {
    console.releaseAll();
    con::install(previous);
    std::string command = "rm -rf " + directory;
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  con::Console console;
  con::ScriptedBackend backend{{}};
  con::Console* previous = nullptr;
  std::string directory;
};

TEST_F(Files, LineFeedsAreStoredAsCarriageReturnLineFeed) {
  std::string path = directory + "/a.txt";
  FILE* f = con::takeFile(std::fopen(path.c_str(), "wb"));
  ASSERT_NE(f, nullptr);
  for (char c : std::string("a\nb\rc\xdb")) EXPECT_NE(con::fputc(c, f), EOF);
  EXPECT_EQ(con::fclose(f), 0);
  EXPECT_EQ(slurp(path), "a\r\nb\rc\xdb");
}

TEST_F(Files, MallocCanBeRefusedAndBlocksAreGivenBackOnRelease) {
  console.refuseBlocks = 1;
  EXPECT_EQ(con::malloc(16), nullptr);
  void* block = con::malloc(16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(console.blocks.size(), 1u);
  con::free(block);
  EXPECT_TRUE(console.blocks.empty());
  con::malloc(8);  // still held: releaseAll gives it back
}

}  // namespace

// The keyboard, text files and memory blocks behind the services.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
        FILE* f = con::fopen(path, "wt");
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
  FILE* f = con::fopen(path.c_str(), "wt");
  ASSERT_NE(f, nullptr);
  for (char c : std::string("a\nb\rc\xdb")) EXPECT_NE(con::fputc(c, f), EOF);
  EXPECT_EQ(con::fclose(f), 0);
  EXPECT_EQ(slurp(path), "a\r\nb\rc\xdb");
}

TEST_F(Files, OpeningTruncatesAnExistingFile) {
  std::string path = directory + "/b.txt";
  std::ofstream(path) << "a much longer old text";
  FILE* f = con::fopen(path.c_str(), "wt");
  con::fputc('n', f);
  con::fclose(f);
  EXPECT_EQ(slurp(path), "n");
}

TEST_F(Files, NamesTypedInCodePage437AreCreatedInUtf8) {
  std::string name = directory + "/caf\x82 \x9c.txt";  // é and £ as the PC types them
  FILE* f = con::fopen(name.c_str(), "wt");
  ASSERT_NE(f, nullptr);
  con::fclose(f);
  std::ifstream created(directory + "/caf\xc3\xa9 \xc2\xa3.txt");
  EXPECT_TRUE(created.good());
}

TEST_F(Files, FailuresAreReported) {
  EXPECT_EQ(con::fopen((directory + "/missing/x.txt").c_str(), "wt"), nullptr);
  std::string pipe = directory + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(con::fopen(pipe.c_str(), "wt"), nullptr);  // nobody reads it: at once, not a wait for ever
  FILE* full = con::fopen("/dev/full", "wt");
  ASSERT_NE(full, nullptr);
  for (int i = 0; i < 10; ++i) con::fputc('x', full);
  EXPECT_NE(con::fclose(full), 0);  // the buffered bytes cannot be written
}

// A written file that cannot be removed (its directory is read-only) is
// emptied, so that a part of an article cannot pass for the whole. A
// read-only directory does not stop root: the child becomes nobody first.
TEST_F(Files, AWrittenFileThatCannotBeRemovedIsEmptied) {
  std::string path = directory + "/part.txt";
  FILE* part = con::fopen(path.c_str(), "wt");
  for (char c : std::string("the first part of an article")) con::fputc(c, part);
  con::fclose(part);
  chmod(path.c_str(), 0666);
  chmod(directory.c_str(), 0555);
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(con::removeRegularFile(path.c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  chmod(directory.c_str(), 0755);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become nobody to make a directory read-only";
  if (access(path.c_str(), F_OK) != 0) GTEST_SKIP() << "a read-only directory did not stop the removal here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(slurp(path), "");
}

// After a save that failed: only the file the save itself opened goes.
TEST_F(Files, RemovingAPartialFileTouchesOnlyTheFileThatWasOpened) {
  std::string path = directory + "/part.txt";
  con::fclose(con::fopen(path.c_str(), "wt"));
  EXPECT_EQ(con::removeRegularFile(path.c_str()), 0);
  EXPECT_FALSE(std::ifstream(path).good());

  // Another file moved into its place since is not the one written.
  con::fclose(con::fopen(path.c_str(), "wt"));
  std::string other = directory + "/other.txt";
  std::ofstream(other) << "someone else's";
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  EXPECT_NE(con::removeRegularFile(path.c_str()), 0);
  EXPECT_EQ(slurp(path), "someone else's");

  // Through a link the target is emptied and the link stays.
  std::string target = directory + "/target.txt", link = directory + "/link.txt";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  FILE* f = con::fopen(link.c_str(), "wt");
  con::fputc('x', f);
  con::fclose(f);
  EXPECT_EQ(con::removeRegularFile(link.c_str()), 0);
  EXPECT_EQ(slurp(target), "");
  EXPECT_TRUE(std::ifstream(link).good());

  // A device is never removed.
  con::fclose(con::fopen("/dev/null", "wt"));
  EXPECT_NE(con::removeRegularFile("/dev/null"), 0);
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

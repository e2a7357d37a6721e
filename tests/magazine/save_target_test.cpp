// The reader's save target: files in the working directory, opened without
// waiting, and a save that failed taken back without touching anything else.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "reader/save_target.h"
#include "tests/magazine/magazine_test.h"

namespace {

using namespace qvtest;

// A fresh directory and a console for the file services.
class WorkingDirectoryTarget : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    console.backend = &backend;
    previous = con::install(&console);
  }
  void TearDown() override {
    console.releaseAll();
    con::install(previous);
    InTempDir::TearDown();
  }
  FILE* open(const std::string& name) { return con::takeFile(target.open(name).file); }

  WorkingDirectory target;
  con::Console console;
  con::ScriptedBackend backend{{}};
  con::Console* previous = nullptr;
};

TEST_F(WorkingDirectoryTarget, OpeningTruncatesAnExistingFile) {
  std::ofstream("b.txt") << "a much longer old text";
  FILE* f = open("b.txt");
  con::fputc('n', f);
  con::fclose(f);
  EXPECT_EQ(slurp("b.txt"), "n");
}

TEST_F(WorkingDirectoryTarget, FailuresAreReported) {
  EXPECT_EQ(open("missing/x.txt"), nullptr);
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  EXPECT_EQ(open("pipe"), nullptr);  // nobody reads it: at once, not a wait for ever
  FILE* full = open("/dev/full");
  ASSERT_NE(full, nullptr);
  for (int i = 0; i < 10; ++i) con::fputc('x', full);
  EXPECT_NE(con::fclose(full), 0);  // the buffered bytes cannot be written
}

// A written file that cannot be removed (its directory is read-only) is
// emptied, so that a part of an article cannot pass for the whole. A
// read-only directory does not stop root: the child becomes nobody first.
TEST_F(WorkingDirectoryTarget, AWrittenFileThatCannotBeRemovedIsEmptied) {
  std::string path = dir.string() + "/part.txt";
  FILE* part = open(path);
  for (char c : std::string("the first part of an article")) con::fputc(c, part);
  con::fclose(part);
  chmod(path.c_str(), 0666);
  chmod(dir.c_str(), 0555);
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(target.takeBack(path) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  chmod(dir.c_str(), 0755);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
    GTEST_SKIP() << "cannot become nobody to make a directory read-only";
  if (access(path.c_str(), F_OK) != 0) GTEST_SKIP() << "a read-only directory did not stop the removal here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(slurp(path), "");
}

// After a save that failed: only the file the save itself opened goes.
TEST_F(WorkingDirectoryTarget, TakingBackAPartialFileTouchesOnlyTheFileThatWasOpened) {
  con::fclose(open("part.txt"));
  EXPECT_TRUE(target.takeBack("part.txt"));
  EXPECT_FALSE(std::ifstream("part.txt").good());

  // Another file moved into its place since is not the one written.
  con::fclose(open("part.txt"));
  std::ofstream("other.txt") << "someone else's";
  ASSERT_EQ(std::rename("other.txt", "part.txt"), 0);
  EXPECT_FALSE(target.takeBack("part.txt"));
  EXPECT_EQ(slurp("part.txt"), "someone else's");

  // Through a link the target is emptied and the link stays.
  ASSERT_EQ(symlink("target.txt", "link.txt"), 0);
  FILE* f = open("link.txt");
  con::fputc('x', f);
  con::fclose(f);
  EXPECT_TRUE(target.takeBack("link.txt"));
  EXPECT_EQ(slurp("target.txt"), "");
  EXPECT_TRUE(std::ifstream("link.txt").good());

  // A device is never removed.
  con::fclose(open("/dev/null"));
  EXPECT_FALSE(target.takeBack("/dev/null"));
}

}  // namespace

// Save names from a remote caller, and the download folder they go into:
// a name is refused unless it is one plain file name; a file is made only
// inside the folder, never through a link, never over a file that is not
// the caller's, and none is opened for writing but one the door created.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "door/download.h"
#include "door/savename.h"
#include "tests/door/door_session.h"

namespace {

struct NameCase {
  std::string name;
  SaveNameVerdict verdict;
};

TEST(SaveName, OnlyAPlainFileNameInsideTheFolderIsKept) {
  const std::vector<NameCase> cases = {
      {"article.txt", NAME_OK},
      {"My Article (2).TXT", NAME_OK},
      {"a.b.c", NAME_OK},
      {std::string(59, 'a'), NAME_OK},
      {"", NAME_EMPTY},
      {"../x", NAME_SEPARATOR},
      {"/etc/passwd", NAME_SEPARATOR},
      {"a/b", NAME_SEPARATOR},
      {"a\\b", NAME_SEPARATOR},
      {"..", NAME_DOT_DOT},
      {"x..y", NAME_DOT_DOT},
      {".hidden", NAME_LEADING_DOT},
      {".", NAME_LEADING_DOT},
      {std::string(60, 'a'), NAME_TOO_LONG},
      {std::string(200, 'a'), NAME_TOO_LONG},
      {"caf\xc3\xa9", NAME_NOT_PRINTABLE_ASCII},
      {"a\xff", NAME_NOT_PRINTABLE_ASCII},
      {"tab\there", NAME_NOT_PRINTABLE_ASCII},
      {"bell\a", NAME_NOT_PRINTABLE_ASCII},
      {"del\x7f", NAME_NOT_PRINTABLE_ASCII},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(checkSaveName(c.name), c.verdict) << c.name;
    EXPECT_LE(std::string(refusalText(c.verdict)).size(), 40u) << "must fit one row of the save box";
  }
}

TEST(SaveName, NoTwoCallersShareAPrefix) {
  EXPECT_EQ(callerPrefix("Ada", 3, 99), "Ada");
  EXPECT_EQ(callerPrefix("Ada L.", 3, 99), "Ada_20L_2E");
  EXPECT_EQ(callerPrefix("", 3, 99), "_node3");
  EXPECT_EQ(callerPrefix("", -1, 99), "_caller99");
  EXPECT_EQ(callerPrefix("../..", 1, 1), "_2E_2E_2F_2E_2E");
  // Aliases that a looser rule would fold together stay apart, and none
  // can pose as a node or a hyphenated prefix.
  const std::vector<std::string> aliases = {"Bob x", "Bob_x", "Bob-x", "Bob.x", "bob x", "Bob", "_node3", "node3"};
  std::vector<std::string> prefixes;
  for (const std::string& a : aliases) prefixes.push_back(callerPrefix(a, 3, 1));
  prefixes.push_back(callerPrefix("", 3, 1));
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    EXPECT_EQ(prefixes[i].find('-'), std::string::npos) << prefixes[i];
    for (std::size_t j = i + 1; j < prefixes.size(); ++j) EXPECT_NE(prefixes[i], prefixes[j]);
  }
  EXPECT_EQ(storedName("Ada", "notes.txt"), "Ada-notes.txt");
}

// The folder's opener and remover, on a real folder with hostile things
// planted in it.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(openDownloadFolder(downloads.path().c_str(), folder));
    folder.prefix = "Ada";
    folder.callerNamed = true;
  }
  void TearDown() override { close(folder.fd); }

  // Opens, writes the text and closes; the refusal when it failed.
  std::string save(const std::string& name, const std::string& text, bool& saved) {
    const char* refusal = nullptr;
    FILE* f = openForCaller(folder, name, refusal);
    saved = f != nullptr;
    if (f) {
      std::fputs(text.c_str(), f);
      std::fclose(f);
    }
    return refusal ? refusal : "";
  }

  TempFolder downloads, outside;
  DownloadFolder folder;
};

TEST_F(Folder, WritesUnderTheCallersPrefixAndReplacesTheCallersOwnFile) {
  bool saved = false;
  EXPECT_EQ(save("notes.txt", "one", saved), "");
  EXPECT_TRUE(saved);
  EXPECT_EQ(save("notes.txt", "two", saved), "");
  EXPECT_EQ(downloads.names(), std::vector<std::string>{"Ada-notes.txt"});
  EXPECT_EQ(downloads.read("Ada-notes.txt"), "two");
  // A file from an earlier call is not opened: a fresh one takes its name.
  downloads.write("Ada-old.txt", "from an earlier call, a long text");
  struct stat earlier {}, now {};
  ASSERT_EQ(stat(downloads.file("Ada-old.txt").c_str(), &earlier), 0);
  EXPECT_EQ(save("old.txt", "new", saved), "");
  EXPECT_EQ(downloads.read("Ada-old.txt"), "new");
  ASSERT_EQ(stat(downloads.file("Ada-old.txt").c_str(), &now), 0);
  EXPECT_NE(now.st_ino, earlier.st_ino);
  EXPECT_EQ(downloads.names(), (std::vector<std::string>{"Ada-notes.txt", "Ada-old.txt"}));
}

TEST_F(Folder, RefusesNamesThatLeaveTheFolderAndWritesNothing) {
  for (const char* name : {"../x", "/etc/passwd", "a/b", ".hidden", "..", "a\\b"}) {
    bool saved = true;
    EXPECT_NE(save(name, "x", saved), "") << name;
    EXPECT_FALSE(saved) << name;
  }
  EXPECT_TRUE(downloads.names().empty());
  EXPECT_TRUE(outside.names().empty());
}

TEST_F(Folder, NeverWritesThroughALinkOrOverAFileThatIsNotTheCallers) {
  outside.write("target", "the sysop's file");
  ASSERT_EQ(symlink(outside.file("target").c_str(), downloads.file("Ada-link.txt").c_str()), 0);
  ASSERT_EQ(symlink(outside.file("missing").c_str(), downloads.file("Ada-dangling.txt").c_str()), 0);
  ASSERT_EQ(link(outside.file("target").c_str(), downloads.file("Ada-hard.txt").c_str()), 0);
  ASSERT_EQ(mkfifo(downloads.file("Ada-pipe.txt").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(downloads.file("Ada-dir.txt").c_str(), 0700), 0);
  for (const char* name : {"link.txt", "dangling.txt", "hard.txt", "pipe.txt", "dir.txt"}) {
    bool saved = true;
    EXPECT_EQ(save(name, "caller's text", saved), "will not replace the file there") << name;
    EXPECT_FALSE(saved) << name;
  }
  EXPECT_EQ(outside.read("target"), "the sysop's file");
  EXPECT_EQ(outside.names(), std::vector<std::string>{"target"});

  // A caller the BBS did not name replaces only what this process wrote.
  folder.prefix = "_node3";
  folder.callerNamed = false;
  downloads.write("_node3-earlier.txt", "an earlier caller's");
  bool saved = true;
  EXPECT_EQ(save("earlier.txt", "x", saved), "will not replace the file there");
  EXPECT_EQ(downloads.read("_node3-earlier.txt"), "an earlier caller's");
  EXPECT_EQ(save("mine.txt", "1", saved), "");
  EXPECT_EQ(save("mine.txt", "2", saved), "");
  EXPECT_EQ(downloads.read("_node3-mine.txt"), "2");
}

// Someone who may write in the folder links a file from outside under the
// name being saved and removes the link again, over and over, while the
// caller saves under that name: the file outside is never written, however
// the two interleave (a few hundred saves, two seconds at most).
TEST_F(Folder, ALinkPlantedAndRemovedDuringSavesNeverGetsWritten) {
  outside.write("victim", "the sysop's file");
  const std::string victim = outside.file("victim"), planted = downloads.file("Ada-race.txt");
  std::atomic<bool> stop{false};
  std::thread racer([&] {
    while (!stop) {
      link(victim.c_str(), planted.c_str());
      unlink(planted.c_str());
    }
  });
  long long end = nowMs() + 2000;
  int saves = 0;
  for (bool saved = false; saves < 3000 && nowMs() < end && outside.read("victim") == "the sysop's file"; ++saves)
    save("race.txt", "the article", saved);
  stop = true;
  racer.join();
  EXPECT_EQ(outside.read("victim"), "the sysop's file") << "written at save " << saves;
}

// Someone who may write in the folder swaps the caller's own file with a
// link to a file from outside, and back, over and over (each swap one
// atomic exchange of the two names), while the caller saves under that
// name again and again: the file outside is never opened for writing, not
// even for a moment (the file system reports each write-open's close). A
// few thousand saves, two seconds at most.
TEST_F(Folder, AFileSwappedInForTheCallersOwnIsNeverOpenedForWriting) {
  outside.write("victim", "the sysop's file");
  const std::string victim = outside.file("victim");
  const std::string own = downloads.file("Ada-swap.txt"), spare = downloads.file("Ada-spare");
  bool saved = false;
  ASSERT_EQ(save("swap.txt", "the article", saved), "");
  struct stat victimStatus {};
  ASSERT_EQ(stat(victim.c_str(), &victimStatus), 0);
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, victim.c_str(), IN_CLOSE_WRITE), 0);
  std::atomic<bool> stop{false};
  std::thread racer([&] {
    while (!stop) {
      struct stat there {};
      if (stat(spare.c_str(), &there) != 0 || there.st_ino != victimStatus.st_ino) {
        unlink(spare.c_str());
        link(victim.c_str(), spare.c_str());
      }
      renameat2(AT_FDCWD, own.c_str(), AT_FDCWD, spare.c_str(), RENAME_EXCHANGE);
      renameat2(AT_FDCWD, own.c_str(), AT_FDCWD, spare.c_str(), RENAME_EXCHANGE);
    }
  });
  auto writeOpened = [&] {
    char events[4096];
    return read(watch, events, sizeof events) > 0;
  };
  long long end = nowMs() + 2000;
  int saves = 0;
  bool opened = false;
  for (; saves < 3000 && nowMs() < end && !opened; ++saves) {
    save("swap.txt", "the article", saved);
    opened = writeOpened();
  }
  stop = true;
  racer.join();
  close(watch);
  EXPECT_FALSE(opened) << "opened for writing at save " << saves;
  EXPECT_EQ(outside.read("victim"), "the sysop's file");
}

// A save that failed where the file cannot be removed (the folder made
// read-only while the article was written): the file is emptied, so that
// part of an article cannot pass for the whole. Saved again in that folder,
// the caller's file is not opened: the save fails and the empty file stays.
TEST_F(Folder, EmptiesAFailedSaveItCannotRemove) {
  // Root may remove anything: the folder is then given to nobody, and
  // the saves are made as nobody.
  uid_t self = geteuid();
  if (self == 0) {
    const struct passwd* nobody = getpwnam("nobody");
    uid_t uid = nobody ? nobody->pw_uid : 65534;
    ASSERT_EQ(chown(downloads.path().c_str(), uid, static_cast<gid_t>(-1)), 0);
    if (seteuid(uid) != 0) GTEST_SKIP() << "cannot save as nobody here: " << std::strerror(errno);
  }
  const char* refusal = nullptr;
  FILE* f = openForCaller(folder, "notes.txt", refusal);
  bool opened = f != nullptr;
  if (f) std::fputs("the first half", f);
  bool madeReadOnly = chmod(downloads.path().c_str(), 0555) == 0;
  if (f) std::fclose(f);  // as if the disk filled up here
  bool removed = removeForCaller(folder, "notes.txt");
  bool saved = true;
  save("notes.txt", "again", saved);
  if (self == 0 && seteuid(0) != 0) std::abort();  // the other tests need root back
  ASSERT_TRUE(opened);
  ASSERT_TRUE(madeReadOnly);
  EXPECT_TRUE(removed);
  EXPECT_FALSE(saved);
  EXPECT_EQ(downloads.names(), std::vector<std::string>{"Ada-notes.txt"});
  EXPECT_EQ(downloads.read("Ada-notes.txt"), "");
}

TEST_F(Folder, RemovesOnlyWhatThisProcessWrote) {
  bool saved = false;
  save("partial.txt", "half", saved);
  downloads.write("Ada-other.txt", "not written here");
  EXPECT_FALSE(removeForCaller(folder, "other.txt"));
  EXPECT_FALSE(removeForCaller(folder, "../partial.txt"));
  EXPECT_TRUE(removeForCaller(folder, "partial.txt"));
  EXPECT_EQ(downloads.names(), std::vector<std::string>{"Ada-other.txt"});
}

}  // namespace

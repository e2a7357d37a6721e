// Saving an article, the whole program in a terminal, against the file
// system's faults: a read-only directory, a read-only file, a name that is a
// directory, a missing directory, /dev/full, a full disk (a file size limit),
// the terminal itself (the article written over the screen, which must then
// be drawn whole again), and names of 59 and 60 characters; and a file that
// takes its time. Each ends in a clear message or a good file: the terminal
// shows what the same keys show on the scripted console, the directory
// holds exactly the article or nothing that could pass for it, and the
// reader goes on and ends with status 0.
//
// The tests run as root in CI, and a read-only directory does not stop
// root: the reader is started as nobody for those cases (hostile_launch
// --unprivileged, a copy of the reader that nobody can reach), after a
// probe has shown that this stops a write there; they are skipped only
// where privileges cannot be dropped.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/hostile/hostile.h"
#include "tests/support/save_target.h"
#include "tests/support/case_name.h"

namespace {

using namespace hostile;
namespace fs = std::filesystem;

enum class Outcome { Saved, CannotOpen, CouldNotWrite };

struct SaveCase {
  const char* name;
  std::string typed;                 // the name typed in the box; Enter follows
  std::vector<std::string> options;  // for hostile_launch
  void (*prepare)(const TempDir& dir);
  Outcome outcome;
  void (*check)(const TempDir& dir, const std::string& article);  // what the directory holds afterwards
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

const std::string kName59 = std::string(55, 'n') + ".txt";
const std::string kEarlier = "an earlier save\r\n";

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void openToAll(const TempDir& dir) { chmod(dir.path().c_str(), 0755); }
void readOnly(const TempDir& dir) { chmod(dir.path().c_str(), 0555); }

void readOnlyFile(const TempDir& dir) {
  std::ofstream(dir.file("kept.txt"), std::ios::binary) << kEarlier;
  chmod(dir.file("kept.txt").c_str(), 0444);
  openToAll(dir);
}

void aDirectory(const TempDir& dir) { fs::create_directory(dir.file("folder")); }

// A file anyone may write, in a directory where nobody may remove it.
void writableFileInReadOnlyDirectory(const TempDir& dir) {
  std::ofstream(dir.file("article.txt"), std::ios::binary) << kEarlier;
  chmod(dir.file("article.txt").c_str(), 0666);
  readOnly(dir);
}

void holdsNothing(const TempDir& dir, const std::string&) { EXPECT_TRUE(dir.names().empty()); }

void keptUnchanged(const TempDir& dir, const std::string&) {
  EXPECT_EQ(dir.names(), std::vector<std::string>{"kept.txt"});
  EXPECT_EQ(contents(dir.file("kept.txt")), kEarlier) << "an earlier save is not lost";
}

void stillADirectory(const TempDir& dir, const std::string&) {
  EXPECT_EQ(dir.names(), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_directory(dir.file("folder")));
  EXPECT_TRUE(fs::is_empty(dir.file("folder")));
}

void devFullLeftAlone(const TempDir& dir, const std::string&) {
  EXPECT_TRUE(dir.names().empty());
  EXPECT_TRUE(fs::is_character_file("/dev/full")) << "the device is not removed";
}

// A write that failed leaves no file that could pass for the article.
void noPartialArticle(const TempDir& dir, const std::string& article) {
  for (const std::string& name : dir.names()) {
    std::string held = contents(dir.file(name));
    EXPECT_TRUE(held.empty() || held == kEarlier) << name << " holds " << held.size() << " of the article's "
                                                  << article.size() << " bytes";
  }
}

void savedAs59(const TempDir& dir, const std::string& article) {
  ASSERT_EQ(dir.names(), std::vector<std::string>{kName59});
  EXPECT_EQ(contents(dir.file(kName59)), article);
}

const SaveCase kCases[] = {
    {"read_only_directory", "article.txt", {"--unprivileged"}, readOnly, Outcome::CannotOpen, holdsNothing},
    {"read_only_file", "kept.txt", {"--unprivileged"}, readOnlyFile, Outcome::CannotOpen, keptUnchanged},
    {"name_is_a_directory", "folder", {}, aDirectory, Outcome::CannotOpen, stillADirectory},
    {"missing_directory", "missing/article.txt", {}, nullptr, Outcome::CannotOpen, holdsNothing},
    {"dev_full", "/dev/full", {}, nullptr, Outcome::CouldNotWrite, devFullLeftAlone},
    {"full_disk", "article.txt", {"--file-limit", "100"}, nullptr, Outcome::CouldNotWrite, holdsNothing},
    {"full_disk_file_cannot_be_removed", "article.txt", {"--unprivileged", "--file-limit", "100"},
     writableFileInReadOnlyDirectory, Outcome::CouldNotWrite, noPartialArticle},
    {"the_terminal_itself", "/dev/tty", {}, nullptr, Outcome::Saved, holdsNothing},
    {"name_of_59_characters", kName59, {}, nullptr, Outcome::Saved, savedAs59},
    {"name_of_60_characters", kName59 + "x", {}, nullptr, Outcome::Saved, savedAs59},
};

bool unprivileged(const SaveCase& c) {
  for (const std::string& o : c.options)
    if (o == "--unprivileged") return true;
  return false;
}

// Whether the launcher's --unprivileged really stops a write in a
// read-only directory; the reason when it does not.
std::string readOnlyDirectoryHolds() {
  TempDir probe;
  readOnly(probe);
  pid_t child = fork();
  if (child == 0) {
    freopen("/dev/null", "w", stderr);
    execl(launcherPath().c_str(), launcherPath().c_str(), "--dir", probe.path().c_str(), "--unprivileged", "--",
          "/usr/bin/touch", "probe", static_cast<char*>(nullptr));
    _exit(127);
  }
  Ending e = waitForChild(child, -1);
  if (e.exited && e.status == 125) return "the launcher could not drop its privileges";
  if (!probe.names().empty()) return "a read-only directory does not stop a write here, even as nobody";
  return "";
}

// What the scripted console's save does for each outcome: the same
// screens, with the file opened nowhere in the test's own directory.
void scriptedOutcome(TestSaveTarget& target, Outcome outcome) {
  switch (outcome) {
    case Outcome::Saved: target.opener = [](const std::string&) { return std::tmpfile(); }; break;
    case Outcome::CannotOpen: target.opener = [](const std::string&) -> FILE* { return nullptr; }; break;
    case Outcome::CouldNotWrite:
      target.opener = [](const std::string&) { return std::fopen("/dev/full", "wb"); };
      break;
  }
  target.takesBack = false;
}

class SaveAgainstTheFileSystem : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveAgainstTheFileSystem, GivesAClearMessageOrAGoodFile) {
  const SaveCase& c = GetParam();
  if (unprivileged(c) && geteuid() == 0) {
    std::string why = readOnlyDirectoryHolds();
    if (!why.empty()) GTEST_SKIP() << "cannot make a directory read-only for the reader: " << why;
  }
  TempDir dir;
  if (unprivileged(c)) openToAll(dir);
  if (c.prepare) c.prepare(dir);

  const Step space = key(" ");
  const Step afterwards = c.outcome == Outcome::Saved ? kEsc : space;  // leave the page, or acknowledge the box
  const std::vector<Step> steps = {space, space, key("E"), key(std::string(1, firstArticleKey())), kF2,
                                   key(c.typed + "\r"), afterwards, key("I")};
  TestSaveTarget scripted;
  scriptedOutcome(scripted, c.outcome);
  std::vector<con::Grid> screens = expectedScreens(false, steps, &scripted);

  PtySession s(readerCommand(dir, false, c.options), readerEnvironment(), 30, 80);
  ASSERT_TRUE(drive(s, screens, steps));
  Ending e = s.waitForEnd(kLivenessMs);
  EXPECT_TRUE(e.ended && e.exited && e.status == 0) << "status " << e.status << " signal " << e.signal;
  EXPECT_TRUE(sameMode(s.mode(), s.modeAtStart()));
  c.check(dir, savedText(firstArticle()));
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveAgainstTheFileSystem, ::testing::ValuesIn(kCases),
                         CaseName());

// The longest article on the Editors' Corner menu.
const SectionItem& longestArticle() {
  const SectionItem* longest = nullptr;
  for (int16_t i = 0; i < editorsCorner.itemCount; ++i) {
    const SectionItem& item = editorsCorner.items[i];
    if (item.kind == ITEM_ARTICLE && (!longest || savedText(*item.article).size() > savedText(*longest->article).size()))
      longest = &item;
  }
  return *longest;
}

// What the console shows when the save first writes to its file: the
// scripted save's file keeps no bytes and takes a copy of the screen then.
con::Grid screenWhileWriting;
FILE* openScreenTaker(const std::string&) {
  cookie_io_functions_t take{};
  take.write = [](void*, const char*, std::size_t size) -> ssize_t {
    static bool taken = false;
    if (!taken) screenWhileWriting = con::current().grid;
    taken = true;
    return static_cast<ssize_t>(size);
  };
  return fopencookie(nullptr, "w", take);
}

// A file that takes its time, as on a slow disk: a named pipe with room
// for one page of bytes, read only once the test has seen the screen. While
// the reader is held writing, the box shows the blinking line that says
// the article is being saved; then the file holds the article.
TEST(SaveToASlowFile, ShowsTheSavingLineWhileTheFileIsWritten) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("slow").c_str(), 0600), 0);
  int pipe = open(dir.file("slow").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(pipe, 0);
  int room = fcntl(pipe, F_SETPIPE_SZ, 4096);
  const SectionItem& item = longestArticle();
  const std::string article = savedText(*item.article);
  ASSERT_GT(article.size(), static_cast<std::size_t>(room)) << "the article must fill the pipe";

  const Step space = key(" ");
  const std::vector<Step> steps = {space, space, key("E"), key(std::string(1, item.key)), kF2, key("slow\r"),
                                   kEsc, key("I")};
  TestSaveTarget screenTaker;
  screenTaker.opener = openScreenTaker;
  std::vector<con::Grid> screens = expectedScreens(false, steps, &screenTaker);
  PtySession s(readerCommand(dir, false), readerEnvironment(), 30, 80);
  const std::vector<Step> toTheBox(steps.begin(), steps.begin() + 5);
  ASSERT_TRUE(drive(s, screens, toTheBox));
  s.send(steps[5].typed);
  ASSERT_TRUE(shows(s, screenWhileWriting)) << "while the file is written";

  std::string written;
  for (long long waited = 0; waited < kLivenessMs; waited += 10) {
    struct pollfd in {pipe, POLLIN, 0};
    s.waitFor([] { return false; }, 1);  // what the reader draws meanwhile
    if (poll(&in, 1, 10) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(pipe, buffer, sizeof buffer);
    if (n == 0) break;  // the reader closed the file
    if (n > 0) written.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe);
  EXPECT_EQ(written, article);
  for (std::size_t i = 6; i < steps.size(); ++i) {
    ASSERT_TRUE(shows(s, screens[i])) << "before step " << i;
    s.send(steps[i].typed);
  }
  Ending e = s.waitForEnd(kLivenessMs);
  EXPECT_TRUE(e.ended && e.exited && e.status == 0) << "status " << e.status << " signal " << e.signal;
}

}  // namespace

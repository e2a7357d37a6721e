#include "tests/hostile/hostile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "reader/reader.h"
#include "shell/entry.h"
#include "tests/support/save_target.h"

namespace hostile {

Step key(const std::string& both) { return {both, both}; }
const Step kF1 = {"\x1bOP", std::string("\0;", 2)};
const Step kF2 = {"\x1bOQ", std::string("\0<", 2)};
const Step kEsc = {"\x1b", "\x1b"};

char firstArticleKey() {
  for (int16_t i = 0; i < editorsCorner.itemCount; ++i)
    if (editorsCorner.items[i].kind == ITEM_ARTICLE) return editorsCorner.items[i].key;
  return '?';
}

const Article& firstArticle() {
  for (int16_t i = 0; i < editorsCorner.itemCount; ++i)
    if (editorsCorner.items[i].kind == ITEM_ARTICLE) return *editorsCorner.items[i].article;
  return *editorsCorner.items[0].article;
}

const std::vector<State>& everyState() {
  static const std::vector<State> states = [] {
    const Step space = key(" "), article = key(std::string(1, firstArticleKey()));
    return std::vector<State>{
        {"page_one", false, {space, space}},
        {"section_menu", false, {space, space, key("E")}},
        {"article_page", false, {space, space, key("E"), article}},
        {"help_box", false, {space, space, kF1}},
        {"save_dialog", false, {space, space, key("E"), article, kF2, key("ab")}},
        {"closing_screen", false, {space, space, key("Q")}},
        {"express_page_one", true, {}},
        {"express_closing_screen", true, {key("Q")}},
    };
  }();
  return states;
}

std::vector<con::Grid> expectedScreens(bool express, const std::vector<Step>& steps, SaveTarget* saves) {
  ScopedSaveTarget installed(saves);
  std::vector<std::string> batches;
  for (const Step& s : steps) batches.push_back(s.keys);
  con::ScriptResult run = con::runScripted(
      [express] {
        char name[] = "quorvalis", zero[] = "/0";
        char* argv[] = {name, zero, nullptr};
        runMagazine(express ? 2 : 1, argv);
      },
      batches);
  std::vector<con::Grid> screens;
  for (const con::Snapshot& s : run.snapshots) screens.push_back(s.grid);
  return screens;
}

std::string launcherPath() { return HOSTILE_LAUNCH_PATH; }

namespace {

// The reader as nobody can start it: a copy in a folder anyone may enter,
// since the build's own folder may lie where only its owner can reach (a
// clone made in a folder of mode 0700).
const std::string& readerAnyoneCanRun() {
  static TempDir folder;
  static const std::string copy = [] {
    std::string path = folder.file("quorvalis");
    std::filesystem::copy_file(QUORVALIS_PATH, path, std::filesystem::copy_options::overwrite_existing);
    chmod(path.c_str(), 0755);
    chmod(folder.path().c_str(), 0755);
    return path;
  }();
  return copy;
}

}  // namespace

std::vector<std::string> readerCommand(const TempDir& dir, bool express, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {HOSTILE_LAUNCH_PATH, "--dir", dir.path()};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("--");
  bool asNobody = std::find(options.begin(), options.end(), "--unprivileged") != options.end();
  argv.push_back(asNobody ? readerAnyoneCanRun() : QUORVALIS_PATH);
  if (express) argv.push_back("/0");
  return argv;
}

std::vector<std::string> readerEnvironment(int escapeDelayMs) {
  return {"TERM=xterm-256color", "COLORTERM=truecolor", "QUORVALIS_COLOR=24bit", "QUORVALIS_CHARSET=utf8",
          "QUORVALIS_ESCDELAY=" + std::to_string(escapeDelayMs)};
}

::testing::AssertionResult shows(PtySession& s, const con::Grid& grid, bool withCursor) {
  auto same = [&] { return s.emulator().differences(grid, con::ColourMode::Direct, withCursor).empty(); };
  if (s.waitFor(same, kLivenessMs)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << s.emulator().differences(grid, con::ColourMode::Direct, withCursor)
                                       << s.emulator().allText();
}

::testing::AssertionResult drive(PtySession& s, const std::vector<con::Grid>& screens, const std::vector<Step>& steps) {
  if (screens.size() < steps.size() + 1)
    return ::testing::AssertionFailure() << "the scripted run waited only " << screens.size() << " times";
  for (std::size_t i = 0; i <= steps.size(); ++i) {
    if (auto r = shows(s, screens[i]); !r) return r << "before step " << i;
    if (i < steps.size() && s.send(steps[i].typed) != steps[i].typed.size())
      return ::testing::AssertionFailure() << "step " << i << " not taken";
  }
  return ::testing::AssertionSuccess();
}

int unreadInput(pid_t pid) {
  int fd = open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int unread = -1;
  if (ioctl(fd, FIONREAD, &unread) != 0) unread = -1;
  close(fd);
  return unread;
}

long long cpuMsSoFar(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(all.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stoll(field);
    if (n == 15) stime = std::stoll(field);
  }
  return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

struct termios withoutSignalKeys(struct termios mode) {
  mode.c_cc[VINTR] = mode.c_cc[VQUIT] = mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  return mode;
}

std::string savedText(const Article& article) {
  saveFile = std::tmpfile();
  for (int16_t p = 0; p < article.pageCount; ++p) writePageText(article.pages[p]);
  std::string text;
  std::rewind(saveFile);
  for (int c; (c = std::fgetc(saveFile)) != EOF;) text += static_cast<char>(c);
  std::fclose(saveFile);
  saveFile = nullptr;
  return text;
}

const std::vector<std::string>& everySavedText() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> all;
    const Section* sections[] = {&editorsCorner, &viewsAndNews,         &fillers,           &theGallery,
                                 &softwareReviews, &bbsNewsStandAds, &humorAndFun, &ramblinOnTheKeyboard,
                                 &weeklyGuestColumns};
    for (const Section* s : sections)
      for (int16_t i = 0; i < s->itemCount; ++i)
        if (s->items[i].kind == ITEM_ARTICLE) all.push_back(savedText(*s->items[i].article));
    return all;
  }();
  return texts;
}

}  // namespace hostile

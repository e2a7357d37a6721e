// F2 for a remote caller, through the door: the article saved into the
// download folder under the caller's prefix and nowhere else, a caller
// without a drop file under the prefix the documents give; hostile names
// refused in the save box with nothing written; a link planted in the
// folder left alone; a long name held at 59 characters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "content/catalogue.h"
#include "reader/reader.h"
#include "tests/door/door_session.h"
#include "tests/door/door_walk.h"

namespace {

const std::vector<Step> kToArticle = {{" ", " "}, {" ", " "}, {"E", "E"}, {"A", "A"}};
const char kPrefix[] = "Ada_20Lovelace-";

// The article's text as the reader saves it.
std::string savedText(const Article& article) {
  TempFolder scratch;
  saveFile = std::fopen(scratch.file("a").c_str(), "wb");
  for (int16_t page = 0; page < article.pageCount; ++page) writePageText(article.pages[page]);
  std::fclose(saveFile);
  saveFile = nullptr;
  return scratch.read("a");
}

struct SaveRun {
  TempFolder downloads, workingFolder;
  DoorSession door;
  explicit SaveRun(long fileLimit = 0) : door(start(downloads, workingFolder, fileLimit)) {}
  static DoorStart start(const TempFolder& downloads, const TempFolder& cwd, long fileLimit) {
    DoorStart s = onSocket(door32(), {"--charset", "utf8", "--download-dir", downloads.path()}, false);
    s.workingFolder = cwd.path();
    s.fileLimit = fileLimit;
    return s;
  }
  // From the article's page: F2, the name, Enter; true when the box then
  // shows the text (empty: when the article's first page is back, the
  // save done).
  bool save(const std::string& name, const std::string& shows) {
    door.type("\x1b[12~");
    if (!door.waitForText("Save this article as")) return false;
    door.type(name + "\r");
    if (!shows.empty()) return door.waitForText(shows);
    return door.waitFor([&] {
      std::string screen = door.emulator().allText();
      return screen.find("Save this article as") == std::string::npos && screen.find("<D>Pgdown") != std::string::npos;
    });
  }
  // Nothing outside the download folder: the door's working folder and
  // the session's own (with the drop file) hold no file of the save.
  void expectNothingOutside() {
    EXPECT_TRUE(workingFolder.names().empty());
    EXPECT_EQ(door.folder().names(), std::vector<std::string>{"DOOR32.SYS"});
  }
};

TEST(DoorSave, WritesTheArticleIntoTheDownloadFolderUnderTheCallersPrefix) {
  SaveRun run;
  walk(run.door, kToArticle, false, false);
  ASSERT_TRUE(run.save("april.txt", ""));
  std::string name = std::string(kPrefix) + "april.txt";
  EXPECT_EQ(run.downloads.names(), std::vector<std::string>{name});
  EXPECT_EQ(run.downloads.read(name), savedText(*editorsCorner.items[0].article));
  run.expectNothingOutside();
}

std::string sourceFile(const std::string& path) {
  std::ifstream in(std::string(QUORVALIS_SOURCE_DIR) + "/" + path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A caller with no drop file (inetd, systemd, sshd): the node given by
// --node names the files, and without one the door's process number does,
// as the README, the man page and --help say.
TEST(DoorSave, ACallerWithoutADropFileSavesUnderTheNodeOrTheProcessNumber) {
  for (bool node : {true, false}) {
    SCOPED_TRACE(node ? "--node 7" : "no node");
    TempFolder downloads;
    std::vector<std::string> options = {"--stdio", "--charset", "utf8", "--download-dir", downloads.path()};
    if (node) options.insert(options.end(), {"--node", "7"});
    DoorStart start = onSocket("", options, false);
    start.socketOnStdio = true;
    DoorSession door(start);
    walk(door, kToArticle, false, false);
    door.type("\x1b[12~");
    ASSERT_TRUE(door.waitForText("Save this article as"));
    door.type("april.txt\r");
    std::string prefix = node ? "_node7" : "_caller" + std::to_string(door.pid());
    ASSERT_TRUE(door.waitFor([&] { return !downloads.names().empty(); }));
    EXPECT_EQ(downloads.names(), std::vector<std::string>{prefix + "-april.txt"});
  }
  DoorStart help = onSocket("", {"--help"}, false);
  help.socketOnStdio = true;
  DoorSession helpText(help);
  helpText.waitForEnd();
  const std::vector<std::pair<const char*, std::string>> documents = {
      {"README.md", sourceFile("README.md")},
      {"the man page", sourceFile("docs/quorvalis-door.1")},
      {"--help", helpText.received()},
  };
  for (const auto& [name, text] : documents) {
    EXPECT_NE(text.find("node"), std::string::npos) << name;
    EXPECT_NE(text.find("process number"), std::string::npos)
        << name << " does not say what a caller without a node gets";
  }
}

TEST(DoorSave, RefusesHostileNamesInTheSaveBoxAndWritesNothing) {
  struct Case {
    std::string name;
    const char* shows;
  };
  const std::vector<Case> cases = {
      {"../x", "saves no name with / or \\ in it"},
      {"/etc/passwd", "saves no name with / or \\ in it"},
      {"a/b", "saves no name with / or \\ in it"},
      {".hidden", "saves no name that starts with a dot"},
      {"x..y", "saves no name with .. in it"},
      {"caf\xc3\xa9", "saves names in plain ASCII only"},
  };
  SaveRun run;
  walk(run.door, kToArticle, false, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(run.save(c.name, c.shows)) << run.door.emulator().allText();
    EXPECT_NE(run.door.emulator().allText().find("Sorry, Quorvalis Magazine"), std::string::npos);
    run.door.type(" ");  // the article is left: the menu
    ASSERT_TRUE(run.door.waitFor([&] { return run.door.emulator().allText().find("Sorry") == std::string::npos; }));
    run.door.waitFor([] { return false; }, 100);
    run.door.type("A");
    ASSERT_TRUE(run.door.waitForText("<D>Pgdown"));
  }
  EXPECT_TRUE(run.downloads.names().empty());
  run.expectNothingOutside();
}

TEST(DoorSave, LeavesALinkPlantedInTheFolderAlone) {
  SaveRun run;
  TempFolder outside;
  outside.write("sysop.cfg", "the sysop's own");
  std::string link = std::string(kPrefix) + "link.txt";
  ASSERT_EQ(symlink(outside.file("sysop.cfg").c_str(), run.downloads.file(link).c_str()), 0);
  walk(run.door, kToArticle, false, false);
  ASSERT_TRUE(run.save("link.txt", "will not replace the file there"));
  EXPECT_EQ(outside.read("sysop.cfg"), "the sysop's own");
  EXPECT_EQ(run.downloads.names(), std::vector<std::string>{link});
  run.expectNothingOutside();
}

// A full disk (a file size limit, SIGXFSZ at its default action): the
// box says the file could not be written, the partial file is removed,
// and the door goes on.
TEST(DoorSave, AFullDiskIsSaidInTheBoxAndLeavesNoPartialFile) {
  SaveRun run(100);
  walk(run.door, kToArticle, false, false);
  ASSERT_TRUE(run.save("april.txt", "could not write april.txt")) << run.door.emulator().allText();
  EXPECT_TRUE(run.downloads.names().empty());
  run.door.type(" ");  // the article is left: the menu
  ASSERT_TRUE(run.door.waitFor([&] { return run.door.emulator().allText().find("Sorry") == std::string::npos; }));
  run.door.type("I");
  expectCleanEnd(run.door);
  run.expectNothingOutside();
}

TEST(DoorSave, HoldsATwoHundredCharacterNameAt59) {
  SaveRun run;
  walk(run.door, kToArticle, false, false);
  ASSERT_TRUE(run.save(std::string(200, 'n'), ""));
  EXPECT_EQ(run.downloads.names(), std::vector<std::string>{std::string(kPrefix) + std::string(59, 'n')});
  run.expectNothingOutside();
}

}  // namespace

// The built quorvalis-pictures, run as make pictures runs it: every screen
// listed and drawn as the reader leaves it, the index, the zip of the pack,
// a larger scale, and the folders it cannot make or write.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "common/common.h"
#include "console/scripted.h"
#include "content/catalogue.h"
#include "tests/magazine/magazine_test.h"
#include "tests/pictures/picture_check.h"
#include "tests/support/case_name.h"
#include "tests/support/child.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using qvtest::slurp;

struct Ran {
  int status = -1;
  std::string errors;
};

// Runs the program with the arguments; fileLimit > 0 caps the size of
// every file it writes.
Ran runPictures(const std::vector<std::string>& args, long fileLimit = 0) {
  int errors[2];
  if (pipe(errors) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    dup2(errors[1], 2);
    close(errors[0]);
    close(errors[1]);
    int quiet = ::open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    if (fileLimit > 0) {
      struct rlimit limit {};
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(fileLimit);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(QUORVALIS_PICTURES_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(errors[1]);
  Ran ran;
  char buffer[4096];
  ssize_t n;
  while ((n = read(errors[0], buffer, sizeof buffer)) > 0) ran.errors.append(buffer, static_cast<std::size_t>(n));
  close(errors[0]);
  ran.status = shellStatus(waitForChild(child, -1));
  return ran;
}

struct Row {
  std::string file, shows, keys;
};

std::vector<Row> readTsv(const fs::path& path) {
  std::vector<Row> rows;
  std::istringstream in(slurp(path));
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
    rows.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  return rows;
}

// The reader's grid at the wait the keys lead to, run here on a scripted
// console of the test's own.
con::Grid readerGrid(const std::string& keys) {
  std::vector<std::string> batches;
  std::istringstream in(keys == "none" ? "" : keys);
  std::string key;
  while (in >> key) {
    if (key == "Space") batches.push_back(" ");
    else if (key == "Esc") batches.push_back("\x1b");
    else if (key == "F1") batches.push_back(std::string(1, '\0') + ";");
    else if (key == "F2") batches.push_back(std::string(1, '\0') + "<");
    else batches.push_back(key);
  }
  con::ScriptResult result = qvtest::runProgram({}, batches);
  EXPECT_TRUE(result.keysRanOut) << keys;
  return result.snapshots.back().grid;
}

std::string rowGlyphs(const con::Grid& grid, int row) { return con::rowText(grid, row); }

class MadePictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    top = std::make_unique<TempFolder>();
    out = fs::path(top->path()) / "pictures";
    made = runPictures({out.string()});
    rows = readTsv(out / "screens.tsv");
  }
  static void TearDownTestSuite() { top.reset(); }
  void SetUp() override { ASSERT_EQ(made.status, 0) << made.errors; }

  static const Row* rowNamed(const std::string& name) {
    for (const Row& r : rows)
      if (r.file.size() > 4 && r.file.substr(4) == name + ".png") return &r;
    return nullptr;
  }

  static inline std::unique_ptr<TempFolder> top;
  static inline fs::path out;
  static inline Ran made;
  static inline std::vector<Row> rows;
};

TEST_F(MadePictures, EveryScreenOfTheCatalogueListedInReadingOrder) {
  std::set<std::string> pngs;
  for (const auto& entry : fs::directory_iterator(out))
    if (entry.path().extension() == ".png") pngs.insert(entry.path().filename().string());
  ASSERT_EQ(rows.size(), pngs.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    char number[24];
    std::snprintf(number, sizeof number, "%03zu-", i + 1);
    EXPECT_EQ(rows[i].file.substr(0, 4), number);
    EXPECT_TRUE(pngs.count(rows[i].file)) << rows[i].file;
    EXPECT_EQ(rows[i].shows.find("untitled"), std::string::npos) << rows[i].file;
  }
  // What the catalogue holds, each under its keys' name.
  std::vector<std::string> wanted{"cover", "masthead", "pageone", "pageone-help", "E-A-page-1-help", "E-A-page-1-save",
                                  "N-page-1-cannot-save", "closing-poem", "closing-banner", "closing-final"};
  auto addSection = [&](auto& self, const Section& section, const std::string& name) -> void {
    wanted.push_back(name + "-menu");
    for (int i = 0; i < section.itemCount; ++i) {
      const SectionItem& item = section.items[i];
      std::string itemName = name + "-" + item.key;
      if (item.kind == ITEM_ARTICLE)
        for (int p = 1; p <= item.article->pageCount; ++p) wanted.push_back(itemName + "-page-" + std::to_string(p));
      else if (item.kind == ITEM_SCREEN)
        wanted.push_back(itemName);
      else
        self(self, *item.subMenu, itemName);
    }
  };
  const std::pair<const char*, const Section*> sections[] = {
      {"E", &editorsCorner}, {"V", &viewsAndNews},         {"F", &fillers},
      {"R", &ramblinOnTheKeyboard}, {"H", &humorAndFun}, {"S", &softwareReviews},
      {"B", &bbsNewsStandAds},      {"W", &weeklyGuestColumns}};
  for (const auto& [key, section] : sections) {
    addSection(addSection, *section, key);
    // The menu under the key's name is that section's: its glyphs as the
    // menu draws them alone.
    const Row* menu = rowNamed(std::string(key) + "-menu");
    ASSERT_NE(menu, nullptr) << key;
    con::Grid alone = con::runScripted([&] { showScreen(section->menu); }, {}).finalGrid;
    con::Grid walked = readerGrid(menu->keys);
    for (int r = 1; r <= con::kRows; ++r) EXPECT_EQ(rowGlyphs(walked, r), rowGlyphs(alone, r)) << key << "-menu, row " << r;
  }
  for (int p = 1; p <= newsStandNewsPageCount; ++p) wanted.push_back("N-page-" + std::to_string(p));
  for (int p = 1; p <= announcementsPageCount; ++p) wanted.push_back("A-page-" + std::to_string(p));
  for (const std::string& name : wanted) EXPECT_NE(rowNamed(name), nullptr) << name;
  EXPECT_EQ(rows.size(), wanted.size());
  EXPECT_EQ(rows.front().file, "001-cover.png");
  EXPECT_EQ(rows.front().keys, "none");
  EXPECT_EQ(rowNamed("pageone")->keys, "Space Space");
  EXPECT_EQ(rowNamed("W-A-page-16")->keys, "Space Space W A D D D D D D D D D D D D D D D");
  EXPECT_EQ(rows.back().file.substr(4), "closing-final.png");
}

struct ScreenCase {
  const char* name;  // the picture's name after its number
  std::function<void(const con::Grid&)> landmark;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class Screens : public MadePictures, public ::testing::WithParamInterface<ScreenCase> {};

// The PNG against the grid the reader's loops leave at that screen's keys,
// cell by cell: inked pixels in the cell's foreground, the rest in its
// background.
TEST_P(Screens, DrawnCellByCellAsTheReaderLeavesThem) {
  const Row* row = rowNamed(GetParam().name);
  ASSERT_NE(row, nullptr);
  con::Grid grid = readerGrid(row->keys);
  GetParam().landmark(grid);
  EXPECT_EQ(pictest::cellsMismatch(grid, pictest::decodePng(slurp(out / row->file))), "");
}

bool anyBlinks(const con::Grid& grid) {
  for (const auto& row : grid.cells)
    for (const con::Cell& cell : row)
      if (cell.attribute & 0x80) return true;
  return false;
}

INSTANTIATE_TEST_SUITE_P(
    Issue, Screens,
    ::testing::Values(
        ScreenCase{"pageone",
                   [](const con::Grid& g) {
                     EXPECT_NE(rowGlyphs(g, 21).find(">> Press a  <HIGHLIGHTED>  key"), std::string::npos);
                   }},
        ScreenCase{"E-A-page-2",
                   [](const con::Grid& g) {
                     EXPECT_NE(rowGlyphs(g, 25).find("<D>Pgdown  <U>PgUp"), std::string::npos);
                   }},
        ScreenCase{"F-A-A", [](const con::Grid& g) { EXPECT_TRUE(anyBlinks(g)) << "the lighthouse blinks"; }},
        ScreenCase{"pageone-help",
                   [](const con::Grid& g) {
                     EXPECT_NE(rowGlyphs(g, 5).find(" Welcome To Quorvalis Magazine "), std::string::npos);
                     EXPECT_EQ(g.at(5, 18).attribute, 0x30);
                   }},
        ScreenCase{"E-A-page-1-help",
                   [](const con::Grid& g) {
                     EXPECT_NE(rowGlyphs(g, 5).find(" Quorvalis Help! "), std::string::npos);
                     EXPECT_NE(rowGlyphs(g, 25).find("<ESC>Quit this article"), std::string::npos);
                   }}),
    CaseName{});

// Every picture in the order of screens.tsv, and nothing the page refers
// to lies outside the folder.
TEST_F(MadePictures, IndexShowsEveryPictureInReadingOrderFromTheFolder) {
  std::string html = slurp(out / "index.html");
  std::size_t at = 0;
  for (const Row& row : rows) {
    std::size_t found = html.find("<img src=\"" + row.file + "\"", at);
    ASSERT_NE(found, std::string::npos) << row.file;
    at = found;
  }
  std::regex reference("(src|href)=\"([^\"]*)\"");
  int references = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), reference), end; it != end; ++it) {
    std::string target = (*it)[2];
    ++references;
    if (target.rfind("#", 0) == 0) continue;
    EXPECT_EQ(target.find(':'), std::string::npos) << target;
    EXPECT_NE(target.rfind("/", 0), 0u) << target;
    EXPECT_TRUE(fs::exists(out / target)) << target;
  }
  EXPECT_GT(references, static_cast<int>(rows.size()));
}

TEST_F(MadePictures, ZipHoldsEveryFileOfThePackByteForByte) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(out / "pack"))
    if (entry.path().extension() != ".ZIP") files[entry.path().filename().string()] = slurp(entry.path());
  EXPECT_EQ(files.size(), 40u);  // 39 art files and FILE_ID.DIZ
  int error = 0;
  zip_t* archive = zip_open((out / "pack" / "QVA9204.ZIP").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);
  std::set<std::string> listed;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st), 0);
    listed.insert(st.name);
    ASSERT_TRUE(files.count(st.name)) << st.name;
    std::string bytes(st.size, '\0');
    zip_file_t* member = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(zip_fread(member, bytes.data(), bytes.size()), static_cast<zip_int64_t>(st.size));
    zip_fclose(member);
    EXPECT_EQ(bytes, files[st.name]) << st.name;
  }
  zip_close(archive);
  EXPECT_EQ(listed.size(), files.size());
}

// Twice as large into a folder of an earlier run: the numbered pictures
// that run left are replaced or taken away, other files kept.
TEST(Pictures, TwiceAsLargeOverAnEarlierRun) {
  TempFolder folder;
  fs::path out = folder.path();
  std::ofstream(out / "999-from-before.png") << "old";
  std::ofstream(out / "notes.txt") << "mine";
  Ran ran = runPictures({"--scale", "2", out.string()});
  ASSERT_EQ(ran.status, 0) << ran.errors;
  EXPECT_FALSE(fs::exists(out / "999-from-before.png"));
  EXPECT_EQ(slurp(out / "notes.txt"), "mine");
  std::vector<Row> rows = readTsv(out / "screens.tsv");
  ASSERT_FALSE(rows.empty());
  const Row& pageOne = rows[2];
  ASSERT_EQ(pageOne.file, "003-pageone.png");
  EXPECT_EQ(pictest::cellsMismatch(readerGrid(pageOne.keys), pictest::decodePng(slurp(out / pageOne.file)), 2), "");
}

struct BadFolder {
  const char* name;
  // Prepares the case below a fresh folder; gives the OUTDIR to pass.
  std::function<fs::path(const fs::path& top)> prepare;
  long fileLimit;
  const char* said;  // what the message says after the program's name
};

void PrintTo(const BadFolder& c, std::ostream* os) { *os << c.name; }

class BadOutput : public ::testing::TestWithParam<BadFolder> {};

// Status 1, a message naming the folder, and nothing left behind: the
// folder as it was before, or no folder at all.
TEST_P(BadOutput, SaysSoAndLeavesNothingHalfWritten) {
  TempFolder temp;
  fs::path top = temp.path();
  fs::path folder = GetParam().prepare(top);
  std::set<fs::path> before;
  for (const auto& entry : fs::recursive_directory_iterator(top)) before.insert(entry.path());
  Ran ran = runPictures({folder.string()}, GetParam().fileLimit);
  EXPECT_EQ(ran.status, 1);
  std::string said = std::regex_replace(GetParam().said, std::regex("OUTDIR"), folder.string());
  EXPECT_EQ(ran.errors.rfind("quorvalis-pictures: " + said, 0), 0u) << ran.errors;
  EXPECT_EQ(ran.errors.find('\n'), ran.errors.size() - 1) << "one line: " << ran.errors;
  std::set<fs::path> after;
  for (const auto& entry : fs::recursive_directory_iterator(top)) after.insert(entry.path());
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BadOutput,
    ::testing::Values(
        BadFolder{"below_a_file",
                  [](const fs::path& top) {
                    std::ofstream(top / "file") << "x";
                    return top / "file" / "pictures";
                  },
                  0, "cannot create OUTDIR: Not a directory"},
        BadFolder{"a_file",
                  [](const fs::path& top) {
                    std::ofstream(top / "pictures") << "x";
                    return top / "pictures";
                  },
                  0, "cannot create OUTDIR: Not a directory"},
        BadFolder{"new_and_full", [](const fs::path& top) { return top / "new" / "pictures"; }, 4096,
                  "cannot write OUTDIR/001-cover.png: File too large"},
        BadFolder{"there_and_full",
                  [](const fs::path& top) {
                    fs::create_directory(top / "pictures");
                    std::ofstream(top / "pictures" / "keep.txt") << "kept";
                    return top / "pictures";
                  },
                  4096, "cannot write OUTDIR/001-cover.png: File too large"}),
    CaseName{});

TEST(Pictures, AWrongCommandLineIsStatusTwoWithTheUsage) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"--scale", "9", "/tmp/x"}, {"--scale"}, {"/tmp/a", "/tmp/b"}}) {
    Ran ran = runPictures(args);
    EXPECT_EQ(ran.status, 2);
    EXPECT_NE(ran.errors.find("usage: quorvalis-pictures [--scale N] OUTDIR"), std::string::npos) << ran.errors;
  }
}

}  // namespace

// The content checks: each fault on a tiny bad fixture, named by line and
// column; and the packer failing the build on a bad unit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tools/pack/catalogue_rules.h"
#include "tools/pack/screen_rules.h"

namespace {

const std::string E = "\x1b";
const std::string kClear = E + "[2J";

struct ScreenCase {
  const char* name;
  pack::ScreenKind kind;
  std::string source;  // art: bytes; pages: UTF-8
  int line, column;    // of the first fault; 0 when none is expected
  const char* message; // part of its message
};

std::string lines(int count, const std::string& text = "text") {
  std::string s;
  for (int i = 0; i < count; ++i) s += text + "\n";
  return s;
}

const auto Art = pack::ScreenKind::Art;
const auto Page = pack::ScreenKind::ArticlePage;

const std::vector<ScreenCase> kScreenCases = {
    {"a good menu ending", Art, kClear + E + "[0;37;40m" + kClear + E + "[1;33mMenu" + E + "[23;1H" + E + "[0m\n", 0, 0, ""},
    {"a good page of 22 lines", Page, kClear + lines(22, std::string(79, 'x')), 0, 0, ""},
    {"the ESC[s triple", Art, kClear + "a" + E + "[s\n" + E + "[u", 0, 0, ""},
    {"every allowed glyph of the control range", Art, kClear + "\x03\x04\x05\x06\x0c\x0f\x10\x12\x15\x18\x19\x1d\x1e", 0, 0, ""},
    {"a carriage return", Art, kClear + "ab\r\n", 1, 7, "carriage return"},
    {"a tab", Page, kClear + "a\tb\n", 1, 6, "tab"},
    {"byte 127", Art, kClear + "\x7f", 1, 5, "byte 127"},
    {"byte 255", Art, kClear + "x\xff", 1, 6, "byte 255"},
    {"a smiley of the control range", Page, kClear + "hi \xe2\x98\xba\n", 1, 8, "byte 1"},
    {"a character code page 437 lacks", Page, kClear + "\n\xe2\x82\xac 5\n", 2, 1, "U+20AC"},
    {"malformed UTF-8", Page, kClear + "ab\xc3(\n", 1, 7, "malformed"},
    {"no clear at the start", Art, "hello", 1, 1, "begins with ESC[2J"},
    {"a final letter outside the inventory", Art, kClear + E + "[3B", 1, 5, "outside the inventory"},
    {"a private sequence", Art, kClear + E + "[?25l", 1, 7, "outside the inventory"},
    {"ESC without [", Art, kClear + E + "c", 1, 6, "outside the inventory"},
    {"an unfinished sequence", Art, kClear + E + "[1;3", 1, 5, "unfinished"},
    {"a clear other than 2J", Art, kClear + E + "[1J", 1, 5, "only ESC[2J"},
    {"a leading zero", Art, kClear + E + "[01;5H", 1, 5, "leading zero"},
    {"a colour value outside the inventory", Art, kClear + E + "[1;4m", 1, 5, "colour value 4"},
    {"six colour values", Art, kClear + E + "[0;1;5;31;40;1m", 1, 5, "at most five"},
    {"row 24 by row and column", Art, kClear + E + "[24;1H", 1, 5, "row 24 is outside 1 to 23"},
    {"row 26 alone", Art, kClear + E + "[26H", 1, 5, "a row alone is 2 to 25"},
    {"row 1 alone", Art, kClear + E + "[1H", 1, 5, "a row alone is 2 to 25"},
    {"a position with no numbers", Art, kClear + E + "[H", 1, 5, "a row alone is 2 to 25"},
    {"rows 24 and 25 by a row alone", Art, kClear + E + "[24H" + E + "[25H" + E + "[;80H", 0, 0, ""},
    {"ESC[79C", Art, kClear + E + "[79C", 1, 5, "n must be 1 to 78"},
    {"ESC[C without its number", Art, kClear + E + "[C", 1, 5, "takes one number"},
    {"column 81", Art, kClear + E + "[3;81H", 1, 5, "column 81"},
    {"ESC[nC past column 80", Art, kClear + E + "[1;70H" + E + "[11C", 1, 12, "runs past column 80"},
    {"ESC[D in column 1", Art, kClear + E + "[D", 1, 5, "left edge"},
    {"ESC[A on row 1", Art, kClear + E + "[A", 1, 5, "top edge"},
    {"ESC[5D", Art, kClear + "abcdef" + E + "[5D", 1, 11, "only ESC[D and ESC[255D"},
    {"ESC[s without its ESC[u", Art, kClear + E + "[s" + E + "[s\n" + E + "[u", 1, 5, "without its ESC[u"},
    {"ESC[u alone", Art, kClear + E + "[u", 1, 5, "without an ESC[s"},
    {"ESC[s on row 25", Art, kClear + E + "[25H" + E + "[s\n" + E + "[u", 1, 10, "row 25"},
    {"a blue background at the end", Art, kClear + E + "[44mx", 1, 10, "background"},
    {"23 line feeds on a page", Page, kClear + lines(23), 23, 5, "more than 22 line feeds"},
    {"an 80-character line", Page, kClear + "short\n" + std::string(80, 'y') + "\n", 2, 80, "longer than 79"},
    {"a page positioned below row 23", Page, kClear + E + "[24Hx", 1, 10, "below row 23"},
    {"a positioned line reaching column 80", Page, kClear + E + "[3;70H" + std::string(11, 'z'), 1, 22, "longer than 79"},
    {"positioned lines need no line feeds", Page, kClear + E + "[3;2H" + std::string(78, 'z') + E + "[4;2H" + std::string(78, 'z'), 0, 0, ""},
    {"an 80-character line counts characters, not bytes", Page,
     kClear + "\xe2\x95\x90" + std::string(78, '=') + "\n", 0, 0, ""},
};

class ScreenCases : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenCases, NameTheFirstFault) {
  const ScreenCase& c = GetParam();
  std::vector<pack::Diagnostic> faults;
  pack::SourceText text =
      c.kind == Art ? pack::readArtSource(c.source) : pack::readPageSource(c.source, faults);
  pack::checkScreen(text, c.kind, faults);
  if (c.line == 0) {
    for (const auto& f : faults) ADD_FAILURE() << f.line << ":" << f.column << ": " << f.message;
    return;
  }
  ASSERT_FALSE(faults.empty());
  EXPECT_EQ(faults[0].line, c.line) << faults[0].message;
  EXPECT_EQ(faults[0].column, c.column) << faults[0].message;
  EXPECT_NE(faults[0].message.find(c.message), std::string::npos) << faults[0].message;
}

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Rules, ScreenCases, ::testing::ValuesIn(kScreenCases), CaseName());

TEST(ArtSource, SauceAndItsCommentAndTheEndOfFileMarkAreDropped) {
  std::string art = kClear + "art";
  std::string record = "SAUCE00" + std::string(121, ' ');
  record[104] = 1;  // one comment line
  std::string withSauce = art + "\x1a" + "COMNT" + std::string(64, 'c') + record;
  EXPECT_EQ(pack::readArtSource(withSauce).bytes, art);
  EXPECT_EQ(pack::readArtSource(art + "\x1a").bytes, art);
}

TEST(PageSource, ConvertsUtf8ToCodePage437) {
  std::vector<pack::Diagnostic> faults;
  auto text = pack::readPageSource(kClear + "\xe2\x95\x94\xe2\x95\x90\xc3\xa9\xe2\x99\xa5\n", faults);
  EXPECT_TRUE(faults.empty());
  EXPECT_EQ(text.bytes, kClear + "\xc9\xcd\x82\x03\n");
}

TEST(HelpText, SeventeenLinesOfFortyNineJoin) {
  std::vector<pack::Diagnostic> faults;
  std::string good = lines(17, std::string(49, '-'));
  EXPECT_EQ(pack::joinHelpText(pack::readArtSource(good), faults).size(), 833u);
  EXPECT_TRUE(faults.empty());
  pack::joinHelpText(pack::readArtSource(lines(16, std::string(49, '-')) + std::string(48, '-') + "\n"), faults);
  ASSERT_FALSE(faults.empty());
  EXPECT_EQ(faults[0].line, 17);
}

struct UnitCase {
  const char* name;
  std::string listing;
  int line;  // of the first fault; 0 when none is expected
  const char* message;
};

const std::vector<UnitCase> kUnitCases = {
    {"the issue's own section", "section editorsCorner menu.ans\narticle A editorial 2\narticle B letters 6\n", 0, ""},
    {"a page count that differs", "section editorsCorner menu.ans\narticle A editorial 3\narticle B letters 6\n", 2,
     "has 3 pages; the issue has 2"},
    {"a kind that differs", "section editorsCorner menu.ans\nscreen A picture.ans\narticle B letters 6\n", 2,
     "must be an article"},
    {"a missing item", "section editorsCorner menu.ans\narticle A editorial 2\n", 1, "item B is missing"},
    {"an extra item", "section theGallery menu.ans\nscreen A a.ans\nscreen B b.ans\nscreen C c.ans\nscreen D d.ans\n"
                      "screen E e.ans\nscreen F f.ans\n", 7, "item F is not in"},
    {"a reserved key", "section bbsNewsStandAds menu.ans\nscreen I i.ans\n", 2, "reserved"},
    {"a key listed twice", "section humorAndFun menu.ans\narticle A a 11\narticle A b 1\n", 3, "listed twice"},
    {"a section the issue lacks", "section sports menu.ans\n", 1, "not in the issue's table of contents"},
    {"a notice of the wrong length", "notice announcements 4\n", 1, "the issue has 5"},
    {"a line the packer cannot read", "section editorsCorner menu.ans\narticle a editorial 2\n", 2, "cannot read"},
};

class UnitCases : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitCases, NameTheFirstFault) {
  const UnitCase& c = GetParam();
  std::vector<pack::Fault> faults;
  pack::Unit unit;
  if (pack::parseUnit("content/x", c.listing, unit, faults)) pack::checkAgainstCatalogue(unit, faults);
  if (c.line == 0) {
    for (const auto& f : faults) ADD_FAILURE() << f.where.line << ": " << f.where.message;
    return;
  }
  ASSERT_FALSE(faults.empty());
  EXPECT_EQ(faults[0].file, "content/x/unit.txt");
  EXPECT_EQ(faults[0].where.line, c.line) << faults[0].where.message;
  EXPECT_NE(faults[0].where.message.find(c.message), std::string::npos) << faults[0].where.message;
}

void PrintTo(const UnitCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Catalogue, UnitCases, ::testing::ValuesIn(kUnitCases), CaseName());

TEST(WholeCatalogue, EverySectionNoticeAndScreenOnce) {
  auto unitOf = [](const std::string& listing) {
    std::vector<pack::Fault> ignored;
    pack::Unit unit;
    pack::parseUnit("content/x", listing, unit, ignored);
    return unit;
  };
  std::vector<pack::Fault> faults;
  pack::checkCatalogueComplete({unitOf("section fillers menu.ans\n"), unitOf("section fillers menu.ans\n")}, faults);
  std::string all;
  for (const auto& f : faults) all += f.where.message + "\n";
  EXPECT_NE(all.find("section fillers is listed more than once"), std::string::npos) << all;
  EXPECT_NE(all.find("section editorsCorner is missing"), std::string::npos) << all;
  EXPECT_NE(all.find("notice announcements is missing"), std::string::npos) << all;
  EXPECT_NE(all.find("help text generalHelpText is missing"), std::string::npos) << all;
}

// The packer as the build runs it: a bad unit fails, naming file, line and
// column; a good one is packed into a source holding its tables.
class Packer : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/qv-pack-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root = dir;
    unit = root + "/editors-corner";
    mkdir(unit.c_str(), 0755);
    put("unit.txt", "section editorsCorner menu.ans\narticle A editorial 2\narticle B letters 1\n");
    put("menu.ans", kClear + "menu\n");
    put("editorial-1.txt", kClear + "one\n");
    put("editorial-2.txt", kClear + "two\n");
    put("letters-1.txt", kClear + "letters\n");
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf " + root).c_str()), 0); }
  void put(const std::string& name, const std::string& text) { std::ofstream(unit + "/" + name, std::ios::binary) << text; }
  int run(std::string& errors) {
    std::string command = std::string(QVPACK) + " --out " + root + " " + unit + " 2>" + root + "/errors";
    int status = std::system(command.c_str());
    std::ifstream in(root + "/errors");
    errors.assign(std::istreambuf_iterator<char>(in), {});
    return WEXITSTATUS(status);
  }
  std::string root, unit;
};

TEST_F(Packer, FailsOnABadUnitNamingTheFileLineAndColumn) {
  put("editorial-2.txt", kClear + "two\n\x1b[3Bdown\n");
  std::string errors;
  EXPECT_EQ(run(errors), 1);
  EXPECT_NE(errors.find(unit + "/unit.txt:3:1: error: editorsCorner item B has 1 pages; the issue has 6"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find(unit + "/editorial-2.txt:2:1: error: control sequence outside the inventory"),
            std::string::npos)
      << errors;
  std::ifstream packed(root + "/editors_corner.cpp");
  EXPECT_FALSE(packed.good());  // nothing is written when a check fails
}

TEST_F(Packer, FailsOnAPageTheListingDoesNotName) {
  put("letters-2.txt", kClear + "a leftover page\n");
  std::string errors;
  EXPECT_EQ(run(errors), 1);
  EXPECT_NE(errors.find(unit + "/letters-2.txt:1:1: error: not named in the unit's listing"), std::string::npos)
      << errors;
}

TEST_F(Packer, PacksAGoodUnitIntoConstantTables) {
  put("unit.txt", "section editorsCorner menu.ans\narticle A editorial 2\narticle B letters 6\n");
  for (int page = 1; page <= 6; ++page) put("letters-" + std::to_string(page) + ".txt", kClear + "\xc3\xa9\n");
  std::string errors;
  ASSERT_EQ(run(errors), 0) << errors;
  std::ifstream in(root + "/editors_corner.cpp");
  std::string source(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(source.find("extern const Section editorsCorner = {file_menu_ans, items, 2};"), std::string::npos)
      << source;
  EXPECT_NE(source.find("articleItem('B', &file_letters_article)"), std::string::npos);
  EXPECT_NE(source.find("\"\\033[2J\\202\\012\""), std::string::npos);  // é packed as its code page 437 byte
}

}  // namespace

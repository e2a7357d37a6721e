// The art pack's parts on their own: each .ANS file's SAUCE record read
// back field by field, the DIZ within the limits BBS file lists read, and
// an archive read back with libzip.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

#include "console/ansi.h"
#include "pictures/art.h"
#include "pictures/zip.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_folder.h"

namespace {

using pictures::ArtScreen;

uint32_t littleEndian(const std::string& bytes, std::size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

std::string padded(const std::string& text, std::size_t size, char pad) { return text + std::string(size - text.size(), pad); }

TEST(ArtFile, BodyThenEndOfFileThenTheRecordFieldByField) {
  std::vector<ArtScreen> art = pictures::issueArt();
  ASSERT_EQ(art.size(), 39u);
  for (const ArtScreen& a : art) {
    SCOPED_TRACE(a.file);
    std::string file = pictures::artFile(a);
    ASSERT_GT(file.size(), 129u);
    std::size_t body = file.size() - 129;
    std::string screen = a.screen;
    std::string expectedBody;
    for (char c : screen) expectedBody += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(file.substr(0, body), expectedBody);
    EXPECT_EQ(file[body], '\x1a');
    std::string sauce = file.substr(body + 1);
    ASSERT_EQ(sauce.size(), 128u);
    EXPECT_EQ(sauce.substr(0, 5), "SAUCE");
    EXPECT_EQ(sauce.substr(5, 2), "00");
    ASSERT_LE(a.title.size(), 35u);
    EXPECT_EQ(sauce.substr(7, 35), padded(a.title, 35, ' '));
    EXPECT_EQ(sauce.substr(42, 20), padded("Lantern", 20, ' '));
    EXPECT_EQ(sauce.substr(62, 20), padded("Quorvalis Magazine", 20, ' '));
    EXPECT_EQ(sauce.substr(82, 8), "19920328");
    EXPECT_EQ(littleEndian(sauce, 90, 4), body);
    EXPECT_EQ(sauce[94], 1) << "data type: character";
    EXPECT_EQ(sauce[95], 1) << "file type: ANSI";
    EXPECT_EQ(littleEndian(sauce, 96, 2), 80u);
    EXPECT_EQ(littleEndian(sauce, 98, 2), 25u);
    EXPECT_EQ(littleEndian(sauce, 100, 4), 0u);
    EXPECT_EQ(sauce[104], 0) << "no comment lines";
    // Letter spacing 8 pixels; iCE colours off, so blink stays blink.
    EXPECT_EQ(sauce[105], 0x02);
    EXPECT_EQ(sauce.substr(106, 22), padded("IBM VGA", 22, '\0'));
  }
}

TEST(ArtFile, TheThirtyNineHaveDistinctDosNames) {
  std::set<std::string> names;
  for (const ArtScreen& a : pictures::issueArt()) {
    std::size_t dot = a.file.find('.');
    EXPECT_TRUE(dot != std::string::npos && dot >= 1 && dot <= 8 && a.file.substr(dot) == ".ANS") << a.file;
    for (char c : a.file) EXPECT_FALSE(c >= 'a' && c <= 'z') << a.file;
    EXPECT_TRUE(names.insert(a.file).second) << a.file;
    EXPECT_NE(a.screen, nullptr) << a.file;
  }
}

struct BlinkCase {
  const char* name;
  const char* screen;
  bool blinks;
};

class Blink : public ::testing::TestWithParam<BlinkCase> {};

TEST_P(Blink, FoundInTheColourSequences) { EXPECT_EQ(pictures::setsBlink(GetParam().screen), GetParam().blinks); }

INSTANTIATE_TEST_SUITE_P(Sequences, Blink,
                         ::testing::Values(BlinkCase{"alone", "\x1b[2J\x1b[5mA", true},
                                           BlinkCase{"among_others", "\x1b[0;1;5;33;44mA", true},
                                           BlinkCase{"last", "\x1b[33;44;1;5mA", true},
                                           BlinkCase{"background_45", "\x1b[45mA", false},
                                           BlinkCase{"cursor_move_5", "\x1b[5CA\x1b[5;1H", false},
                                           BlinkCase{"text_5", "5;5m", false},
                                           BlinkCase{"none", "\x1b[2J\x1b[0;37;40m\x1b[2J", false}),
                         CaseName{});

// A screen that leaves a blinking cell when drawn is one whose SAUCE must
// keep iCE colours off; the check must find every one of them.
TEST(ArtFile, EveryScreenThatBlinksWhenDrawnIsFoundToBlink) {
  int blinking = 0;
  for (const ArtScreen& a : pictures::issueArt()) {
    con::Grid grid;
    con::AnsiParser parser;
    std::string bytes = pictures::dosText(a.screen);
    con::streamWrite(grid, parser, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    bool drawnBlinking = false;
    for (const auto& row : grid.cells)
      for (const con::Cell& cell : row) drawnBlinking |= (cell.attribute & 0x80) != 0;
    if (drawnBlinking) {
      ++blinking;
      EXPECT_TRUE(pictures::setsBlink(a.screen)) << a.file;
    }
  }
  EXPECT_GT(blinking, 0);
}

TEST(FileIdDiz, TenLinesOfFortyFiveColumnsAtMost) {
  std::string diz = pictures::fileIdDiz();
  ASSERT_GE(diz.size(), 2u);
  ASSERT_EQ(diz.substr(diz.size() - 2), "\r\n");
  int lines = 0;
  std::size_t start = 0;
  while (start < diz.size()) {
    std::size_t end = diz.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    std::string line = diz.substr(start, end - start);
    EXPECT_LE(line.size(), 45u) << line;
    for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << line;
    ++lines;
    start = end + 2;
  }
  EXPECT_GE(lines, 1);
  EXPECT_LE(lines, 10);
}

// Reads every member of an archive back: name, bytes, method and stamp.
TEST(Zip, ReadBackMemberByMember) {
  TempFolder folder;
  std::string path = folder.file("PACK.ZIP");
  std::vector<pictures::ZipMember> members{{"FILE_ID.DIZ", "A pack\r\n"},
                                           {"EMPTY.ANS", ""},
                                           {"ART.ANS", std::string("\x1b[2J\xdb\xdb\r\n\x1a", 9) + std::string(128, 'S')}};
  ASSERT_EQ(pictures::writeZip(path, members, "the comment", {1992, 3, 28, 22, 4, 0}), "");
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(zip_get_num_entries(archive, 0), 3);
  for (zip_uint64_t i = 0; i < 3; ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(archive, i, 0, &st), 0);
    EXPECT_EQ(st.name, members[i].name);
    EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
    EXPECT_EQ(st.size, members[i].bytes.size());
    std::string bytes(st.size, '\0');
    zip_file_t* member = zip_fopen_index(archive, i, 0);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(zip_fread(member, bytes.data(), bytes.size()), static_cast<zip_int64_t>(bytes.size()));
    zip_fclose(member);
    EXPECT_EQ(bytes, members[i].bytes);
    // libzip gives the DOS stamp as local time.
    struct tm when = *std::localtime(&st.mtime);
    EXPECT_EQ(when.tm_year + 1900, 1992);
    EXPECT_EQ(when.tm_mon + 1, 3);
    EXPECT_EQ(when.tm_mday, 28);
    EXPECT_EQ(when.tm_hour, 22);
    EXPECT_EQ(when.tm_min, 4);
  }
  int length = 0;
  const char* comment = zip_get_archive_comment(archive, &length, 0);
  EXPECT_EQ(std::string(comment, length), "the comment");
  zip_close(archive);
}

TEST(Zip, AnArchiveThatCannotBeWrittenSaysWhereAndIsNotLeft) {
  TempFolder folder;
  std::string path = folder.file("no-such-folder/PACK.ZIP");
  std::string error = pictures::writeZip(path, {{"A.ANS", "a"}}, "", {1992, 3, 28, 0, 0, 0});
  EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace

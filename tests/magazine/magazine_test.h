// Helpers for running the magazine's loops on the scripted console, and the
// small fixture texts most tests use.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/common.h"
#include "console/scripted.h"
#include "content/catalogue.h"
#include "reader/reader.h"
#include "sections/sections.h"
#include "shell/entry.h"

namespace qvtest {

// The bytes the output stream records for a text written to it: every line
// feed arrives as CR LF.
inline std::string asStream(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// What showing a Screen records: its text, then one newline.
inline std::string shown(Screen screen) { return asStream(screen) + "\r\n"; }

// The page prompt's legend as the stream records it.
inline const std::string legend = "\r\n   <D>Pgdown  <U>PgUp  <B>Begin  <L>Last Page   <ESC>Quit this article";

// An extended key: the byte 0, then its scan code.
inline std::string extended(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

inline std::string lower(const std::string& key) {
  std::string out = key;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The whole program with these arguments after the program name.
inline con::ScriptResult runProgram(std::vector<std::string> args, std::vector<std::string> batches,
                                    const std::function<void(con::Console&)>& prepare = nullptr) {
  return con::runScripted(
      [&] {
        std::string programName = "quorvalis";
        std::vector<char*> argv{programName.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        runMagazine(static_cast<int>(args.size() + 1), argv.data());
      },
      std::move(batches), prepare);
}

// One loop of the magazine, run with express mode as given.
inline con::ScriptResult runLoop(const std::function<void()>& loop, std::vector<std::string> batches,
                                 int16_t express = 0, const std::function<void(con::Console&)>& prepare = nullptr) {
  return con::runScripted(
      [&] {
        expressMode = express;
        loop();
      },
      std::move(batches), prepare);
}

// The glyphs of one row from column left to right.
inline std::string cells(const con::Grid& grid, int row, int left, int right) {
  std::string text;
  for (int c = left; c <= right; ++c) text += static_cast<char>(grid.at(row, c).glyph);
  return text;
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs each test in a fresh directory of its own, for the files it writes.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qv-magazine-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(before);
    std::filesystem::remove_all(dir);
  }
  // The names of the files the test left in its directory.
  std::vector<std::string> filesHere() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
  }
  std::filesystem::path dir, before;
};

// Fixtures: a three-page and a one-page article, a single screen, a menu
// with one of each kind of item, and a sub-menu.
inline const Screen threePages[] = {"\x1b[2JPage one\n", "\x1b[2JPage two\n", "\x1b[2JPage three\n"};
inline const Article threePageArticle = {threePages, 3};
inline const Screen onePage[] = {"\x1b[2JThe only page\n"};
inline const Article onePageArticle = {onePage, 1};
inline const Screen pictureScreen = "\x1b[2J\x1b[1;35mA picture\n";
inline const Screen subPictureScreen = "\x1b[2JA picture in the sub-menu\n";
inline const SectionItem subItems[] = {screenItem('A', subPictureScreen)};
inline const Section subSection = {"\x1b[2JSub-menu: [A] picture, [R] back\n", subItems, 1};
inline const SectionItem fixtureItems[] = {
    articleItem('A', &threePageArticle),
    screenItem('B', pictureScreen),
    subMenuItem('C', &subSection),
    articleItem('D', &onePageArticle),
};
inline const Section fixtureSection = {"\x1b[2JFixture menu: [A] [B] [C] [D], [R] back\n", fixtureItems, 4};
inline const Screen noticePages[] = {"\x1b[2JNotice one\n", "\x1b[2JNotice two\n", "\x1b[2JNotice three\n"};
inline const Article fixtureNotice = {noticePages, 3};

}  // namespace qvtest

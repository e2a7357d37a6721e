// The page writer: the saved file byte for byte.
#include "tests/magazine/magazine_test.h"

namespace {

using namespace qvtest;

struct PageTextCase {
  const char* what;
  std::vector<std::string> pages;
  std::string file;
};

class PageText : public InTempDir {
 protected:
  std::string saved(const std::vector<std::string>& pages) {
    int failed = 0;
    runLoop(
        [&] {
          saveFile = con::takeFile(std::fopen("page.txt", "wb"));
          for (const std::string& page : pages) failed |= writePageText(page.c_str());
          con::fclose(saveFile);
          saveFile = nullptr;
        },
        {});
    EXPECT_EQ(failed, 0);
    return slurp("page.txt");
  }
};

TEST_F(PageText, SequencesGoLineFeedsBecomeCrLfAndALoneCrComesBeforeEvery81stByte) {
  const std::string x80(80, 'x'), y80(80, 'y');
  const PageTextCase cases[] = {
      {"80 bytes", {x80}, x80},
      {"81 bytes", {x80 + "z"}, x80 + "\rz"},
      {"161 bytes", {x80 + y80 + "z"}, x80 + "\r" + y80 + "\rz"},
      {"160 bytes", {x80 + y80}, x80 + "\r" + y80},
      {"sequences removed whole, cursor moves included", {"\x1b[0;1;33mA\x1b[23HB\n"}, "AB\r\n"},
      {"removed sequences are not counted", {std::string(40, 'x') + "\x1b[1;31m" + std::string(40, 'x') + "y"},
       x80 + "\ry"},
      // A line feed counts once and does not reset the count.
      {"a line feed as the 80th byte", {std::string(79, 'x') + "\nz"}, std::string(79, 'x') + "\r\n\rz"},
      {"a line feed as the 81st byte", {x80 + "\n"}, x80 + "\r\r\n"},
      {"glyphs above 127 unchanged", {"\xb0\xb1\xb2\xdb\xc9\xcd\xbb\x82\xff"}, "\xb0\xb1\xb2\xdb\xc9\xcd\xbb\x82\xff"},
      {"a byte above 127 is no letter", {"\x1b[\xc1\xe1mZ"}, "Z"},
      {"the sequence ends at its first letter", {"\x1b[2Jx\x1b" "7y"}, "x"},
      {"the sequence ends at its first letter, the rest kept", {"\x1b" "7A8"}, "8"},
      {"an ESC with no letter ends the page", {"ab\x1b[12;", "cd"}, "abcd"},
      {"an ESC at the very end", {"ab\x1b", "cd"}, "abcd"},
      {"the count starts again on every page", {std::string(50, 'x'), std::string(50, 'y')},
       std::string(50, 'x') + std::string(50, 'y')},
      {"each page's first forced return after its own 80 bytes", {x80 + "z", y80 + "z"}, x80 + "\rz" + y80 + "\rz"},
      {"an empty page", {"", "\x1b[2J", "a"}, "a"},
  };
  for (const PageTextCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(saved(c.pages), c.file);
  }
}

TEST_F(PageText, TheWholeArticleIsItsPagesOneAfterAnother) {
  std::string expected;
  for (const Screen page : threePages) expected += saved({page});
  runLoop([] { viewArticle(threePageArticle); }, {extended(KEY_F2), "all.txt\r"});
  EXPECT_EQ(slurp("all.txt"), expected);
  EXPECT_EQ(expected, "Page one\r\nPage two\r\nPage three\r\n");
}

}  // namespace

// The article viewer: one page at a time, and F2 to save the whole article.
#include "common/common.h"
#include "console/console.h"
#include "reader/reader.h"
#include "reader/save_target.h"

namespace {

// Writes every page into the file the dialog opened. 0 when the whole
// article reached the file; 1 when the reader aborted, the open failed or
// the writing failed, each already reported in the box.
int saveArticle(const Article& article) {
  char name[SAVE_NAME_SIZE];
  if (askSaveFile(name) != 0) return 1;
  int failed = 0;
  for (int16_t page = 0; page < article.pageCount && failed == 0; ++page) failed = writePageText(article.pages[page]);
  if (con::fclose(saveFile) != 0) failed = 1;
  saveFile = nullptr;
  if (failed == 0) return 0;
  showCannotWrite(name);
  return 1;
}

}  // namespace

void viewArticle(const Article& article) {
  // Only before the first page: every page clears the screen itself.
  con::printf("\x1b[2J");
  int16_t current = 0;
  showScreen(article.pages[current]);
  for (;;) {
    int16_t next = pagePrompt(current, article.pageCount);
    if (next == PAGE_LEAVE || next == article.pageCount) return;
    if (next == PAGE_SAVE && !saveTarget().savesArticles()) {
      // Saving switched off (a door with no download folder): as in a notice.
      showSavingOff();
      next = 0;
    } else if (next == PAGE_SAVE) {
      // An aborted or failed save leaves the article; a good one ends on
      // the first page.
      if (saveArticle(article) != 0) return;
      next = 0;
    }
    current = next;
    showScreen(article.pages[current]);
  }
}

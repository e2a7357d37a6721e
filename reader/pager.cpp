// The pager: one page loop for every paged text, articles and notices
// alike. It shows a page, lets the prompt choose the next, and on F2 saves
// the whole text when it is an article, or says that it cannot be saved.
#include "common/common.h"
#include "console/console.h"
#include "reader/reader.h"
#include "reader/save_target.h"

namespace {

// F2 on a page: the page to show next (a save ends on the first page), or
// PAGE_LEAVE when a save was aborted or failed, which leaves the text.
int16_t afterSaveKey(const Article& text, int16_t saving) {
  if (saving == PAGES_NOT_SAVED) {
    showCannotSave();
    return 0;
  }
  if (!saveTarget().savesArticles()) {
    // Saving switched off (a door with no download folder): as in a notice.
    showSavingOff();
    return 0;
  }
  return saveArticle(text) == 0 ? 0 : PAGE_LEAVE;
}

}  // namespace

void viewPages(const Article& text, int16_t saving) {
  int16_t current = 0;
  showScreen(text.pages[current]);
  for (;;) {
    int16_t next = pagePrompt(current, text.pageCount);
    if (next == PAGE_SAVE) next = afterSaveKey(text, saving);
    if (next == PAGE_LEAVE || next == text.pageCount) return;
    current = next;
    showScreen(text.pages[current]);
  }
}

void viewArticle(const Article& article) {
  // Only before the first page: every page clears the screen itself.
  con::printf("\x1b[2J");
  viewPages(article, PAGES_SAVED);
}

void viewNotice(const Article& notice) { viewPages(notice, PAGES_NOT_SAVED); }

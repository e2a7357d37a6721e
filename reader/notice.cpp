// The notice viewer: paged like an article, but F2 only says that notices
// cannot be saved.
#include "common/common.h"
#include "console/console.h"
#include "reader/reader.h"

namespace {

// The dialog's box with a "Sorry." that one key closes; no flush before it.
void showSorry(const char* text) {
  drawDialogBox();
  con::cputs(text);
  con::getch();
}

}  // namespace

void showCannotSave() {
  showSorry(
      "\n\r\n\r   Sorry.\n\r   Announcement and\n\r   NewsStand Information cannot\n\r   be saved to a file.\n\r\n\r"
      "   Hit any key to continue. . .");
}

void showSavingOff() {
  showSorry(
      "\n\r\n\r   Sorry.\n\r   Articles cannot be saved\n\r   to a file on this board.\n\r\n\r"
      "   Hit any key to continue. . .");
}

void viewNotice(const Notice& notice) {
  int16_t current = 0;
  showScreen(notice.pages[current]);
  for (;;) {
    int16_t next = pagePrompt(current, notice.pageCount);
    if (next == PAGE_LEAVE || next == notice.pageCount) return;
    if (next == PAGE_SAVE) {
      showCannotSave();
      next = 0;
    }
    current = next;
    showScreen(notice.pages[current]);
  }
}

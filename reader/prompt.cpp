// The page prompt: the key legend under a page, and the keys that choose
// the next page.
#include "common/common.h"
#include "console/console.h"
#include "reader/reader.h"

namespace {

const char pageLegend[] = "\n   <D>Pgdown  <U>PgUp  <B>Begin  <L>Last Page   <ESC>Quit this article";

enum PageMove : int16_t { MOVE_NEXT, MOVE_PREVIOUS, MOVE_FIRST, MOVE_LAST, MOVE_LEAVE, MOVE_SAVE, MOVE_EXTENDED };

struct PageKey {
  int key;
  PageMove move;
};

const PageKey pageKeys[] = {
    {'D', MOVE_NEXT},  {'d', MOVE_NEXT}, {'U', MOVE_PREVIOUS}, {'u', MOVE_PREVIOUS},
    {'B', MOVE_FIRST}, {'b', MOVE_FIRST}, {'L', MOVE_LAST},    {'l', MOVE_LAST},
    {27, MOVE_LEAVE},  {0, MOVE_EXTENDED},
};

// What readExtendedKey gives back for the extended keys that move.
const PageKey extendedPageKeys[] = {{KEY_PGDN, MOVE_NEXT}, {KEY_PGUP, MOVE_PREVIOUS}, {KEY_F2, MOVE_SAVE}};

// Next never compares with the count: past the last page means leaving.
int16_t resultOf(PageMove move, int16_t current, int16_t pageCount) {
  switch (move) {
    case MOVE_NEXT: return static_cast<int16_t>(current + 1);
    case MOVE_PREVIOUS: return current > 0 ? static_cast<int16_t>(current - 1) : 0;
    case MOVE_FIRST: return 0;
    case MOVE_LAST: return static_cast<int16_t>(pageCount - 1);
    case MOVE_LEAVE: return PAGE_LEAVE;
    case MOVE_SAVE: return PAGE_SAVE;
    case MOVE_EXTENDED: break;
  }
  return current;
}

}  // namespace

int16_t pagePrompt(int16_t current, int16_t pageCount) {
  con::printf(pageLegend);
  for (;;) {
    flushKeys();
    const PageKey* entry = findKey(pageKeys, keyCode(con::getch()));
    if (entry && entry->move == MOVE_EXTENDED) entry = findKey(extendedPageKeys, readExtendedKey(HELP_GENERAL));
    if (entry) return resultOf(entry->move, current, pageCount);
  }
}

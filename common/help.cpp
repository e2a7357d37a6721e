// Extended keys and the help box.
#include "common/common.h"
#include "console/console.h"

namespace {

// The box: columns 17 to 65, rows 4 to 21, black on cyan. The texts fill
// rows 4 to 20; row 21 is saved and put back all the same.
constexpr int HELP_LEFT = 17, HELP_TOP = 4, HELP_RIGHT = 65, HELP_BOTTOM = 21;
constexpr int HELP_CELLS = (HELP_RIGHT - HELP_LEFT + 1) * (HELP_BOTTOM - HELP_TOP + 1);

// The extended keys the page prompt acts on come back as themselves.
const int passedScanCodes[] = {KEY_F2, KEY_PGUP, KEY_PGDN};

Screen helpTextFor(int16_t helpKind) { return helpKind == HELP_PAGEONE ? pageOneHelpText : generalHelpText; }

void showHelpBox(int16_t helpKind) {
  con::textcolor(con::kBlack);
  con::textbackground(con::kCyan);
  // Without the block the box is drawn all the same and stays until the
  // next full Screen.
  void* saved = con::malloc(HELP_CELLS * 2);
  if (saved) con::gettext(HELP_LEFT, HELP_TOP, HELP_RIGHT, HELP_BOTTOM, saved);
  con::window(HELP_LEFT, HELP_TOP, HELP_RIGHT, HELP_BOTTOM);
  con::cputs(helpTextFor(helpKind));
  // Any key only closes the box; an extended key's scan code stays waiting
  // for the caller's flush.
  con::getch();
  if (saved) {
    con::puttext(HELP_LEFT, HELP_TOP, HELP_RIGHT, HELP_BOTTOM, saved);
    con::free(saved);
  }
  con::window(con::kScreenLeft, con::kScreenTop, con::kScreenRight, con::kScreenBottom);
}

}  // namespace

uint8_t readExtendedKey(int16_t helpKind) {
  int scanCode = con::getch();
  if (expressMode == 1) return ' ';
  if (scanCode == KEY_F1) {
    showHelpBox(helpKind);
    return KEY_F1;
  }
  for (int passed : passedScanCodes)
    if (scanCode == passed) return static_cast<uint8_t>(scanCode);
  return 0;
}

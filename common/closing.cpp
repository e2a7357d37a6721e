// The closing screens, shown on Q.
#include "common/common.h"
#include "console/console.h"

const char resetText[] = "\x1b[0;m";

namespace {

// No flush before the wait: a key already waiting (a second Q, the scan
// code of an extended key) ends it at once.
void showClosingScreen(Screen screen) {
  showScreen(screen);
  con::getch();
}

}  // namespace

void closingSequence() {
  if (expressMode == 0) {
    showClosingScreen(closingPoemScreen);
    showClosingScreen(closingBannerScreen);
  }
  showClosingScreen(finalScreen);
  showScreen(resetText);
}

// The program entry: the "/0" switch, the cover screens, then PageOne.
#include "shell/entry.h"

#include <cstring>

#include "common/common.h"
#include "console/console.h"
#include "shell/pageone.h"

namespace {

// Only a first argument of exactly "/0" counts; "/0x" or "-0" do not.
bool asksForExpressMode(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], "/0") == 0; }

// Each cover screen needs a key pressed after it is written.
void showCoverScreen(Screen screen) {
  showScreen(screen);
  flushKeys();
  con::getch();
}

}  // namespace

void runMagazine(int argc, char** argv) {
  // Set, not only raised, so that one test process can start the program
  // many times.
  expressMode = asksForExpressMode(argc, argv) ? 1 : 0;
  if (expressMode == 0) {
    showCoverScreen(coverScreen);
    showCoverScreen(creditsScreen);
  }
  flushKeys();
  showScreen(pageOneScreen);
  runPageOne();
}

std::string tooSmallText(int columns, int rows) {
  return "Quorvalis Magazine needs a terminal of at least 80 columns and 25 rows. This one has " +
         std::to_string(columns) + " columns and " + std::to_string(rows) +
         " rows. Please make the window larger; Ctrl-C leaves.";
}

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

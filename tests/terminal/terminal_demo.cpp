// A small program on the real terminal for the tests: draws the demo
// screens, echoes every key byte on the bottom row, "n" shows the other
// screen, "q" ends through the console's exit.
#include <cstdlib>

#include "console/console.h"
#include "console/terminal.h"
#include "tests/terminal/demo_screens.h"

namespace {
const char* environment(const char* name) { return std::getenv(name); }
}  // namespace

int main() {
  static con::Console console;
  static con::TerminalBackend terminal(0, 1, con::settingsFromEnvironment(environment, "QUORVALIS_"));
  console.backend = &terminal;
  con::install(&console);
  terminal.start();
  int screen = 0;
  drawDemoScreen(screen);
  for (;;) {
    int key = con::getch();
    if (key == 'q') con::exit(0);
    if (key == 'n') {
      screen = 1 - screen;
      drawDemoScreen(screen);
    } else {
      echoKey(key);
    }
  }
}

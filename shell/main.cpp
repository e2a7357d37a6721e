// The program: the console on the real terminal (standard input and
// output), then the magazine. Settings come from the environment
// (QUORVALIS_COLOR, QUORVALIS_CHARSET, QUORVALIS_ESCDELAY; see the README);
// the command line is the magazine's own.
#include <cstdlib>

#include "console/console.h"
#include "console/terminal.h"
#include "shell/entry.h"

namespace {

const char* environment(const char* name) { return std::getenv(name); }

}  // namespace

int main(int argc, char** argv) {
  con::openStandardDescriptors();
  static con::Console console;
  static con::TerminalBackend terminal(0, 1, con::settingsFromEnvironment(environment));
  console.backend = &terminal;
  con::install(&console);
  terminal.start();
  runMagazine(argc, argv);
}

// The program: the console on the real terminal (standard input and
// output), then the magazine. Settings come from the environment
// (QUORVALIS_COLOR, QUORVALIS_CHARSET, QUORVALIS_ESCDELAY; see the README);
// the command line is the magazine's own. A terminal that shows no colour
// is refused with status 1.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "reader/save_target.h"
#include "shell/entry.h"

namespace {

const char* environment(const char* name) { return std::getenv(name); }

// QUORVALIS_COLOR, QUORVALIS_CHARSET, QUORVALIS_ESCDELAY.
constexpr char kVariables[] = "QUORVALIS_";

// A terminal whose TERM says it shows no colour (an editor's shell buffer)
// would get a screenful of escape sequences: it is told why instead, before
// anything is sent or its mode touched.
int refuseColourlessTerminal() {
  const char* term = std::getenv("TERM");
  std::string said = term && *term ? std::string("TERM=") + term + " says this one does not" : "TERM is not set";
  std::fprintf(stderr,
               "quorvalis: the magazine needs a terminal that shows ANSI colour, and %s; "
               "set QUORVALIS_COLOR to 16, 256 or 24bit to show it all the same\n",
               said.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  con::openStandardDescriptors();
  if (con::terminalShowsNoColour(environment, kVariables, isatty(1) == 1)) return refuseColourlessTerminal();
  static WorkingDirectory saves;
  installSaveTarget(&saves);
  static con::Console console;
  con::TerminalSettings settings = con::settingsFromEnvironment(environment, kVariables);
  settings.tooSmallText = tooSmallText;
  static con::TerminalBackend terminal(0, 1, settings);
  console.backend = &terminal;
  con::install(&console);
  terminal.start();
  runMagazine(argc, argv);
}

// The web edition's program: the console on the page's terminal emulator,
// a saved article as a download, then the magazine. The page passes "/0"
// for index.html?express.
#include "console/console.h"
#include "console/web.h"
#include "reader/save_target.h"
#include "shell/entry.h"
#include "web/download.h"

int main(int argc, char** argv) {
  static BrowserDownload downloads;
  installSaveTarget(&downloads);
  static con::Console console;
  static con::WebBackend browser;
  console.backend = &browser;
  con::install(&console);
  browser.start();
  runMagazine(argc, argv);
}

// The real terminal's figures.
//
// bytes to terminal: a fixed read-through of the issue on the scripted
// console (the covers, every section menu, every item, every article page
// by page, both notices, the closing screens); at every key wait the
// renderer brings a terminal from the previous frame to the new one. Beside
// it, the bytes the program wrote to the output stream meanwhile, as UTF-8:
// what a terminal would get if the screens were sent as they are.
//
// key to frame: a key's bytes decoded, a full-screen art Screen interpreted
// into the grid, the frame rendered in 24-bit colour and written to
// /dev/null; the mean over many rounds, two different screens alternating.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/ansi.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "console/render.h"
#include "console/scripted.h"
#include "content/catalogue.h"
#include "shell/entry.h"

namespace {

void readThroughSection(const Section& section, std::vector<std::string>& keys) {
  for (int i = 0; i < section.itemCount; ++i) {
    const SectionItem& item = section.items[i];
    keys.push_back(std::string(1, item.key));
    if (item.kind == ITEM_ARTICLE)
      for (int p = 0; p < item.article->pageCount; ++p) keys.push_back("D");
    else if (item.kind == ITEM_SCREEN)
      keys.push_back(" ");
    else if (item.kind == ITEM_SUBMENU) {
      readThroughSection(*item.subMenu, keys);
      keys.push_back("\x1b");
    }
  }
}

std::vector<std::string> readThrough() {
  std::vector<std::string> keys = {" ", " "};  // the two cover screens
  const struct {
    char key;
    const Section* section;
  } sections[] = {{'E', &editorsCorner},   {'V', &viewsAndNews},    {'F', &fillers},
                  {'H', &humorAndFun},     {'B', &bbsNewsStandAds}, {'R', &ramblinOnTheKeyboard},
                  {'S', &softwareReviews}, {'W', &weeklyGuestColumns}};
  for (const auto& s : sections) {
    keys.push_back(std::string(1, s.key));
    readThroughSection(*s.section, keys);
    keys.push_back("\x1b");
  }
  keys.push_back("N");
  for (int p = 0; p < newsStandNewsPageCount; ++p) keys.push_back("D");
  keys.push_back("A");
  for (int p = 0; p < announcementsPageCount; ++p) keys.push_back("D");
  for (const char* k : {"Q", " ", " ", " ", " "}) keys.push_back(k);
  return keys;
}

std::size_t renderedBytes(const con::ScriptResult& run, con::ColourMode mode) {
  con::RenderOptions options;
  options.colours = mode;
  con::Renderer renderer;
  con::initRenderer(renderer, options);
  std::size_t rendered = 0;
  std::string out;
  for (const con::Snapshot& s : run.snapshots) {
    out.clear();
    con::render(renderer, s.grid, out);
    rendered += out.size();
  }
  return rendered;
}

// The first line is the default on terminals of today (24-bit colour); a
// 24-bit colour change carries three numbers where the screens' own carry
// one, so the other modes follow for comparison.
void bytesToTerminal() {
  con::ScriptResult run = con::runScripted(
      [] {
        char name[] = "quorvalis";
        char* argv[] = {name, nullptr};
        runMagazine(1, argv);
      },
      readThrough());
  std::size_t screens = 0;
  for (const con::Snapshot& s : run.snapshots) screens += cp437::toUtf8(s.stream).size();
  std::printf("bytes to terminal: %zu bytes (screens: %zu bytes)\n", renderedBytes(run, con::ColourMode::Direct),
              screens);
  std::printf("bytes to terminal, 256 colours: %zu bytes\n", renderedBytes(run, con::ColourMode::Palette256));
  std::printf("bytes to terminal, 16 colours: %zu bytes\n", renderedBytes(run, con::ColourMode::Ansi16));
  std::printf("frames in the read-through: %zu\n", run.snapshots.size());
}

void keyToFrame() {
  const char* screens[2] = {coverScreen, pageOneScreen};
  con::Grid grid;
  con::AnsiParser parser;
  con::Renderer renderer;
  con::initRenderer(renderer, con::RenderOptions{});
  con::KeyDecoder decoder;
  int devNull = open("/dev/null", O_WRONLY);
  const unsigned char key[] = "\x1b[6~";
  std::string keys, out;
  out.reserve(1 << 16);
  const int rounds = 4000;
  std::size_t written = 0;
  double worst = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    keys.clear();
    con::decodeKeyBytes(decoder, key, sizeof key - 1, keys);
    const char* screen = screens[i % 2];
    con::streamWrite(grid, parser, reinterpret_cast<const unsigned char*>(screen), std::strlen(screen));
    out.clear();
    con::render(renderer, grid, out);
    written += static_cast<std::size_t>(write(devNull, out.data(), out.size()));
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    if (i > 10 && us > worst) worst = us;
  }
  double total = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  close(devNull);
  std::printf("key to frame: %.1f us\n", total / rounds);
  std::printf("key to frame, slowest of %d: %.1f us (%zu bytes a frame)\n", rounds, worst, written / rounds);
}

}  // namespace

int main() {
  bytesToTerminal();
  keyToFrame();
}

// The real terminal's figures.
//
// bytes to terminal: a fixed read-through of the issue on the scripted
// console (the covers, every section menu, every item, every article page
// by page, both notices, the closing screens); at every key wait the
// renderer brings a terminal from the previous frame to the new one. Beside
// it, the bytes the program wrote to the output stream meanwhile, as UTF-8:
// what a terminal would get if the screens were sent as they are; and the
// same read-through in each colour mode, the palette mode's against the
// screens' bytes.
//
// render vs interpret, page turn: each page turn of that read-through, the
// renderer's time for it against the interpreter's (see pageTurns).
//
// key to frame: a key's bytes decoded, a full-screen art Screen interpreted
// into the grid, the frame rendered in 24-bit colour and written to
// /dev/null; the mean over many rounds, two different screens alternating.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

// The keys of the read-through, and which of them turn a page (the first
// D to the one before the last of an article or a notice).
struct ReadThrough {
  std::vector<std::string> keys;
  std::vector<std::size_t> pageTurns;
  void pages(int count) {
    for (int p = 0; p < count; ++p) {
      if (p + 1 < count) pageTurns.push_back(keys.size());
      keys.push_back("D");
    }
  }
};

void readThroughSection(const Section& section, ReadThrough& r) {
  for (int i = 0; i < section.itemCount; ++i) {
    const SectionItem& item = section.items[i];
    r.keys.push_back(std::string(1, item.key));
    if (item.kind == ITEM_ARTICLE)
      r.pages(item.article->pageCount);
    else if (item.kind == ITEM_SCREEN)
      r.keys.push_back(" ");
    else if (item.kind == ITEM_SUBMENU) {
      readThroughSection(*item.subMenu, r);
      r.keys.push_back("\x1b");
    }
  }
}

ReadThrough readThrough() {
  ReadThrough r;
  r.keys = {" ", " "};  // the two cover screens
  const struct {
    char key;
    const Section* section;
  } sections[] = {{'E', &editorsCorner},   {'V', &viewsAndNews},    {'F', &fillers},
                  {'H', &humorAndFun},     {'B', &bbsNewsStandAds}, {'R', &ramblinOnTheKeyboard},
                  {'S', &softwareReviews}, {'W', &weeklyGuestColumns}};
  for (const auto& s : sections) {
    r.keys.push_back(std::string(1, s.key));
    readThroughSection(*s.section, r);
    r.keys.push_back("\x1b");
  }
  r.keys.push_back("N");
  r.pages(newsStandNewsPageCount);
  r.keys.push_back("A");
  r.pages(announcementsPageCount);
  for (const char* k : {"Q", " ", " ", " ", " "}) r.keys.push_back(k);
  return r;
}

con::ScriptResult runReadThrough(const ReadThrough& r) {
  return con::runScripted(
      [] {
        char name[] = "quorvalis";
        char* argv[] = {name, nullptr};
        runMagazine(1, argv);
      },
      r.keys);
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
void bytesToTerminal(const con::ScriptResult& run) {
  std::size_t screens = 0;
  for (const con::Snapshot& s : run.snapshots) screens += cp437::toUtf8(s.stream).size();
  std::printf("bytes to terminal: %zu bytes (screens: %zu bytes)\n", renderedBytes(run, con::ColourMode::Direct),
              screens);
  std::printf("bytes to terminal, 256 colours: %zu bytes\n", renderedBytes(run, con::ColourMode::Palette256));
  std::printf("bytes to terminal, 16 colours: %zu bytes\n", renderedBytes(run, con::ColourMode::Ansi16));
  // The exact colours in the codes of the 16: the palette set once, and
  // put back at the end.
  std::string enter, leave;
  con::enterSequence(enter, con::ColourMode::VgaPalette);
  con::leaveSequence(leave, con::ColourMode::VgaPalette);
  std::size_t palette = renderedBytes(run, con::ColourMode::VgaPalette) + enter.size() + leave.size();
  std::printf("bytes to terminal, palette mode: %zu bytes\n", palette);
  std::printf("bytes to terminal, palette mode vs screens: %.2f x\n",
              static_cast<double>(palette) / static_cast<double>(screens));
  std::printf("frames in the read-through: %zu\n", run.snapshots.size());
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

// render vs interpret, page turn: every page turn of the read-through,
// from the frame before it. The interpreter takes what the program wrote
// for the turn into the grid as it stood; the renderer brings a terminal
// from the frame before to the new one, as the program does at the key
// wait. Both start each turn from a copy of the state before it, and the
// copies alone are timed too and taken off; batches in turns, the best of
// each.
void pageTurns(const ReadThrough& r, const con::ScriptResult& run) {
  struct Turn {
    const con::Snapshot* before;
    const con::Snapshot* after;
    con::Shown shownBefore;
  };
  std::vector<Turn> turns;
  con::Renderer renderer;
  con::initRenderer(renderer, con::RenderOptions{});
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < run.snapshots.size(); ++i) {
    // Snapshot k + 1 is the wait after key k.
    if (next < r.pageTurns.size() && r.pageTurns[next] + 1 == i) {
      turns.push_back({&run.snapshots[i - 1], &run.snapshots[i], renderer.shown});
      ++next;
    }
    out.clear();
    con::render(renderer, run.snapshots[i].grid, out);
  }
  for (const Turn& t : turns) {  // the turn as the program made it, or the figure means nothing
    con::Grid grid = t.before->grid;
    con::AnsiParser parser;
    con::streamWrite(grid, parser, reinterpret_cast<const unsigned char*>(t.after->stream.data()),
                     t.after->stream.size());
    if (!(grid == t.after->grid)) std::printf("(a page turn's bytes do not make its frame)\n");
  }

  con::Grid grid;
  con::AnsiParser parser;
  const int batches = 15, rounds = 20;
  double copies = 1e9, interpreting = 1e9, rendering = 1e9;
  std::size_t sink = 0;
  for (int b = 0; b < batches; ++b) {
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < rounds; ++k)
      for (const Turn& t : turns) {
        grid = t.before->grid;
        renderer.shown = t.shownBefore;
        sink += grid.cells[k % con::kRows][0].glyph + renderer.shown.cells[0][k % con::kColumns].glyph;
      }
    copies = std::min(copies, secondsSince(start));
    start = std::chrono::steady_clock::now();
    for (int k = 0; k < rounds; ++k)
      for (const Turn& t : turns) {
        grid = t.before->grid;
        renderer.shown = t.shownBefore;
        con::streamWrite(grid, parser, reinterpret_cast<const unsigned char*>(t.after->stream.data()),
                         t.after->stream.size());
        sink += grid.cells[k % con::kRows][0].glyph;
      }
    interpreting = std::min(interpreting, secondsSince(start));
    start = std::chrono::steady_clock::now();
    for (int k = 0; k < rounds; ++k)
      for (const Turn& t : turns) {
        grid = t.before->grid;
        renderer.shown = t.shownBefore;
        out.clear();
        con::render(renderer, t.after->grid, out);
        sink += out.size();
      }
    rendering = std::min(rendering, secondsSince(start));
  }
  if (sink == 0) std::printf("(unreachable)\n");  // keeps the work observable
  double perTurn = 1e6 / (rounds * static_cast<double>(turns.size()));
  double interpretUs = (interpreting - copies) * perTurn, renderUs = (rendering - copies) * perTurn;
  std::printf("page turn, interpret: %.2f us (%zu turns)\n", interpretUs, turns.size());
  std::printf("page turn, render: %.2f us\n", renderUs);
  std::printf("render vs interpret, page turn: %.1f x\n", renderUs / interpretUs);
}

}  // namespace

int main() {
  ReadThrough r = readThrough();
  con::ScriptResult run = runReadThrough(r);
  // One frame a key, and the program ends on the closing screens' keys.
  if (!run.exited || run.snapshots.size() > r.keys.size() + 1)
    std::printf("(the read-through lost step with its keys)\n");
  bytesToTerminal(run);
  pageTurns(r, run);
  keyToFrame();
}

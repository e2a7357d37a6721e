// The colours as a BBS terminal takes them (the door's default): bright
// foregrounds by SGR 1 and blink by SGR 5, both switched off by SGR 0
// alone, as the PC did; and only the sequences the PC's ANSI driver knew,
// with autowrap left on. Read back after every glyph in every attribute
// and a run of random changes, through the emulator (bold as bright, the
// wrap deferred) and through a terminal of the PC's driver alone (the wrap
// at once); and the bytes of the switches themselves.
#include <gtest/gtest.h>

#include <string>

#include "console/render.h"
#include "tests/door/pc_terminal.h"
#include "tests/terminal/demo_screens.h"
#include "tests/terminal/emulator.h"

namespace {

std::string renderOnce(con::Renderer& r, const con::Grid& g) {
  std::string out;
  con::render(r, g, out);
  return out;
}

con::Renderer bbsRenderer() {
  con::RenderOptions o;
  o.colours = con::ColourMode::AnsiBbs;
  con::Renderer r;
  con::initRenderer(r, o);
  return r;
}

// What a terminal shows of the grid: the bottom-right cell is never
// written (a glyph there would scroll a terminal that wraps at once), only
// erased in its background; a full block in a dim colour is that colour.
con::Grid asBbsTerminalShows(con::Grid g) {
  con::Cell& corner = g.at(25, 80);
  bool dimBlock = corner.glyph == 0xDB && (corner.attribute & 0x88) == 0;
  corner = con::Cell{' ', static_cast<uint8_t>(dimBlock ? (corner.attribute & 7) << 4 : corner.attribute)};
  return g;
}

// Both terminals show the grid, and the PC's saw nothing it did not know
// and never scrolled.
void expectBothShow(const Emulator& e, const PcTerminal& pc, const con::Grid& g, const std::string& what) {
  con::Grid shown = asBbsTerminalShows(g);
  EXPECT_EQ(e.differences(shown, con::ColourMode::AnsiBbs), "") << what;
  EXPECT_EQ(pc.differences(shown), "") << what;
  EXPECT_EQ(pc.unknown(), "") << what;
  EXPECT_EQ(pc.scrolls(), 0) << what;
}

TEST(BbsColours, ShowTheGridAfterEveryFrame) {
  con::Renderer r = bbsRenderer();
  Emulator e(25, 80);  // autowrap on, as it starts
  PcTerminal pc(true);
  auto feed = [&](const std::string& bytes) {
    e.feed(bytes);
    pc.feed(bytes);
  };
  std::string enter;
  con::enterSequence(enter, con::ColourMode::AnsiBbs);
  EXPECT_EQ(enter, "") << "autowrap left alone";
  con::Grid g = everyCellGrid();
  feed(renderOnce(r, g));
  ASSERT_NO_FATAL_FAILURE(expectBothShow(e, pc, g, "every glyph in every attribute"));
  uint32_t state = 99;
  auto next = [&](uint32_t bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % bound;
  };
  for (int frame = 0; frame < 40; ++frame) {
    for (int k = 0, changes = 1 + static_cast<int>(next(60)); k < changes; ++k) {
      int row = 1 + static_cast<int>(next(25)), column = 1 + static_cast<int>(next(80));
      g.at(row, column) = con::Cell{static_cast<uint8_t>(33 + next(90)), static_cast<uint8_t>(next(256))};
    }
    if (frame % 4 == 0) g.at(25, 80) = con::Cell{static_cast<uint8_t>(next(256)), static_cast<uint8_t>(next(256))};
    g.row = 1 + static_cast<int>(next(25));
    g.column = 1 + static_cast<int>(next(80));
    feed(renderOnce(r, g));
    expectBothShow(e, pc, g, "frame " + std::to_string(frame));
    if (HasFailure()) return;
  }
  std::string out;
  con::leaveSequence(out, con::ColourMode::AnsiBbs);
  pc.feed(out);
  EXPECT_EQ(pc.unknown(), "") << "the way out";
}

// The bottom-right cell in whatever it holds: erased in its background,
// drawn once and not again.
TEST(BbsColours, TheBottomRightCellIsErasedNeverWritten) {
  const con::Cell cases[] = {
      {' ', 0x17}, {'X', 0x4E}, {0xDB, 0x02}, {0xDB, 0x1E}, {0xDB, 0x85}, {0xB1, 0x30}, {0, 0x60},
  };
  for (con::Cell corner : cases) {
    con::Renderer r = bbsRenderer();
    Emulator e(25, 80);
    PcTerminal pc(true);
    con::Grid g;
    for (int c = 1; c <= 80; ++c) g.at(25, c) = con::Cell{static_cast<uint8_t>(c < 79 ? '=' : ' '), 0x71};
    g.at(25, 80) = corner;
    std::string out = renderOnce(r, g);
    e.feed(out);
    pc.feed(out);
    std::string what = "glyph " + std::to_string(corner.glyph) + " attribute " + std::to_string(corner.attribute);
    expectBothShow(e, pc, g, what);
    EXPECT_EQ(renderOnce(r, g), "") << what << ": sent again";
  }
}

TEST(BbsColours, SwitchBrightAndBlinkOffOnlyBySgr0) {
  struct Case {
    const char* what;
    uint8_t from, to;
    const char* sgr;
  };
  const Case cases[] = {
      {"dim to bright: bold added", 0x04, 0x0C, "\x1b[1m"},
      {"bright to dim: all again", 0x0C, 0x04, "\x1b[0;31;40m"},
      {"blink on", 0x07, 0x87, "\x1b[5m"},
      {"blink off: all again", 0x87, 0x07, "\x1b[0;37;40m"},
      {"bright kept, colour changed", 0x0C, 0x0E, "\x1b[33m"},
      {"background only", 0x1F, 0x4F, "\x1b[41m"},
  };
  for (const Case& c : cases) {
    con::Renderer r = bbsRenderer();
    con::Grid g;
    g.at(1, 1) = con::Cell{'A', c.from};
    g.at(1, 2) = con::Cell{'B', c.to};
    std::string out = renderOnce(r, g);
    std::size_t a = out.find('A'), b = out.find('B');
    ASSERT_NE(b, std::string::npos) << c.what;
    EXPECT_EQ(out.substr(a + 1, b - a - 1), c.sgr) << c.what;
  }
  // From a pen not known (the first frame): everything, after SGR 0.
  con::Renderer r = bbsRenderer();
  con::Grid g;
  g.at(1, 1) = con::Cell{'A', 0x9F};
  std::string out = renderOnce(r, g);
  std::size_t a = out.find('A');
  std::size_t sgr = out.rfind("\x1b[", a);
  EXPECT_EQ(out.substr(sgr, a - sgr), "\x1b[0;1;5;37;44m") << "bright blinking white on blue";
}

}  // namespace

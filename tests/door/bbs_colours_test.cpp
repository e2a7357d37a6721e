// The colours as a BBS terminal takes them (the door's default): bright
// foregrounds by SGR 1 and blink by SGR 5, both switched off by SGR 0
// alone, as the PC did. Read back through the emulator (bold as bright)
// after every glyph in every attribute and a run of random changes; and
// the bytes of the switches themselves.
#include <gtest/gtest.h>

#include <string>

#include "console/render.h"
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

TEST(BbsColours, ShowTheGridAfterEveryFrame) {
  con::Renderer r = bbsRenderer();
  Emulator e(25, 80);
  con::Grid g = everyCellGrid();
  e.feed(renderOnce(r, g));
  ASSERT_EQ(e.differences(g, con::ColourMode::AnsiBbs), "") << "every glyph in every attribute";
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
    g.row = 1 + static_cast<int>(next(25));
    g.column = 1 + static_cast<int>(next(80));
    e.feed(renderOnce(r, g));
    ASSERT_EQ(e.differences(g, con::ColourMode::AnsiBbs), "") << "frame " << frame;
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

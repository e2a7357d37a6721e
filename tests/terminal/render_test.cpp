// Rendering: what the renderer sends, read back through a terminal
// emulator, shows the grid, in every colour mode and through a series of
// changes; and the bytes it sends are few.
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "console/render.h"
#include "shell/entry.h"
#include "tests/terminal/demo_screens.h"
#include "tests/terminal/emulator.h"

namespace {

using con::ColourMode;

struct Lcg {
  uint32_t state = 12345;
  uint32_t next(uint32_t bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % bound;
  }
};

std::string renderOnce(con::Renderer& r, const con::Grid& g) {
  std::string out;
  con::render(r, g, out);
  return out;
}

con::Renderer makeRenderer(ColourMode mode, con::Charset charset = con::Charset::Utf8, bool selector = true) {
  con::RenderOptions o;
  o.colours = mode;
  o.charset = charset;
  o.textPresentation = selector;
  con::Renderer r;
  con::initRenderer(r, o);
  return r;
}

class RenderThroughEmulator : public ::testing::TestWithParam<ColourMode> {};

// Every glyph in every attribute, then a run of random changes (cells,
// runs of blanks, the cursor), then a screen with nothing in common: the
// emulator shows the grid after each frame.
TEST_P(RenderThroughEmulator, ShowsTheGridAfterEveryFrame) {
  ColourMode mode = GetParam();
  con::Renderer r = makeRenderer(mode);
  Emulator e(25, 80);
  con::Grid g = everyCellGrid();
  g.row = 25, g.column = 80;
  e.feed(renderOnce(r, g));
  ASSERT_EQ(e.differences(g, mode), "") << "first frame";

  Lcg random;
  for (int frame = 0; frame < 40; ++frame) {
    int changes = 1 + static_cast<int>(random.next(60));
    for (int k = 0; k < changes; ++k) {
      int row = 1 + static_cast<int>(random.next(25)), column = 1 + static_cast<int>(random.next(80));
      int length = random.next(4) == 0 ? 1 + static_cast<int>(random.next(40)) : 1;
      bool blanks = random.next(3) == 0;
      uint8_t attribute = static_cast<uint8_t>(random.next(256));
      for (int c = column; c < column + length && c <= 80; ++c)
        g.at(row, c) = con::Cell{blanks ? uint8_t(' ') : static_cast<uint8_t>(random.next(256)), attribute};
    }
    g.row = 1 + static_cast<int>(random.next(25));
    g.column = 1 + static_cast<int>(random.next(80));
    e.feed(renderOnce(r, g));
    ASSERT_EQ(e.differences(g, mode), "") << "frame " << frame;
  }

  con::Grid other;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      other.at(row, column) = con::Cell{static_cast<uint8_t>(row % 2 ? 0xB1 : ' '), static_cast<uint8_t>(0x1E)};
  e.feed(renderOnce(r, other));
  EXPECT_EQ(e.differences(other, mode), "") << "a screen with nothing in common";
}

// After invalidate the terminal may show anything: the next frame repairs it.
TEST_P(RenderThroughEmulator, InvalidateRedrawsAGarbledTerminal) {
  ColourMode mode = GetParam();
  con::Renderer r = makeRenderer(mode);
  Emulator e(25, 80);
  con::Grid g = everyCellGrid();
  e.feed(renderOnce(r, g));
  e.feed("\x1b[44m\x1b[2J\x1b[5;5Hgarbage");
  con::invalidate(r);
  e.feed(renderOnce(r, g));
  EXPECT_EQ(e.differences(g, mode), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, RenderThroughEmulator,
                         ::testing::Values(ColourMode::Direct, ColourMode::Palette256, ColourMode::Ansi16),
                         [](const auto& info) {
                           return std::string(info.param == ColourMode::Direct       ? "TrueColour"
                                              : info.param == ColourMode::Palette256 ? "Palette256"
                                                                                      : "Ansi16");
                         });

TEST(Render, SendsNothingWhenNothingChanged) {
  con::Renderer r = makeRenderer(ColourMode::Direct);
  con::Grid g = everyCellGrid();
  EXPECT_FALSE(renderOnce(r, g).empty());
  EXPECT_EQ(renderOnce(r, g), "");
}

TEST(Render, OneChangedCellIsAMoveAndAGlyph) {
  con::Renderer r = makeRenderer(ColourMode::Ansi16);
  con::Grid g;
  renderOnce(r, g);
  g.at(3, 5).glyph = 'X';
  EXPECT_EQ(renderOnce(r, g), "\x1b[3;5HX\x1b[1H");
  g.at(3, 6).glyph = 'Y';
  g.at(3, 6).attribute = 0x1E;  // bright yellow on blue: only what changes is sent
  g.row = 3, g.column = 7;
  EXPECT_EQ(renderOnce(r, g), "\x1b[3;6H\x1b[93;44mY");
}

TEST(Render, NearbyChangesInARowAreBridgedNotMovedOver) {
  con::Renderer r = makeRenderer(ColourMode::Ansi16);
  con::Grid g;
  renderOnce(r, g);
  g.at(2, 1).glyph = 'a';
  g.at(2, 3).glyph = 'b';
  g.row = 2, g.column = 4;
  EXPECT_EQ(renderOnce(r, g), "\x1b[2Ha b");
}

TEST(Render, ColoursInEachMode) {
  struct Case {
    ColourMode mode;
    const char* sgr;
  };
  // Blinking brown on blue: brown is #AA5500, not yellow.
  const Case cases[] = {
      {ColourMode::Direct, "\x1b[0;38;2;170;85;0;48;2;0;0;170;5m"},
      {ColourMode::Palette256, "\x1b[0;38;5;130;48;5;19;5m"},
      {ColourMode::Ansi16, "\x1b[0;33;44;5m"},
  };
  for (const Case& c : cases) {
    con::Renderer r = makeRenderer(c.mode);
    con::Grid g;
    for (auto& row : g.cells)
      for (auto& cell : row) cell = con::Cell{'#', 0x96};
    std::string out = renderOnce(r, g);
    EXPECT_NE(out.find(std::string(c.sgr) + "#"), std::string::npos) << out.substr(0, 60);
  }
}

TEST(Render, PaletteColours) {
  EXPECT_EQ(con::vgaColour(6), (con::Rgb{0xAA, 0x55, 0x00}));
  EXPECT_EQ(con::vgaColour(8), (con::Rgb{0x55, 0x55, 0x55}));
  EXPECT_EQ(con::vgaColour(14), (con::Rgb{0xFF, 0xFF, 0x55}));
  const int nearest[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(con::nearestPaletteColour(c), nearest[c]) << c;
    EXPECT_EQ(con::ansiColour(c), ansi[c]) << c;
  }
}

TEST(Render, BrightForegroundsAreNinetiesAndBlinkTurnsOff) {
  con::Renderer r = makeRenderer(ColourMode::Ansi16);
  con::Grid g;
  renderOnce(r, g);
  g.at(1, 1) = con::Cell{'A', 0x8C};  // blinking bright red
  g.at(1, 2) = con::Cell{'B', 0x0C};
  g.column = 3;  // the cursor stood at 1,1
  EXPECT_EQ(renderOnce(r, g), "\x1b[91;5mA\x1b[25mB");
}

// The ten glyphs that are also emoji go with the text selector, and the
// cell after one is placed explicitly, in case the terminal drew it wider.
TEST(Render, EmojiCapableGlyphsAreFollowedByAnExplicitPosition) {
  for (bool selector : {true, false}) {
    con::Renderer r = makeRenderer(ColourMode::Ansi16, con::Charset::Utf8, selector);
    con::Grid g;
    renderOnce(r, g);
    g.at(4, 10).glyph = 3;  // heart
    g.at(4, 11).glyph = 'x';
    g.row = 4, g.column = 12;
    std::string heart = selector ? "\xe2\x99\xa5\xef\xb8\x8e" : "\xe2\x99\xa5";
    EXPECT_EQ(renderOnce(r, g), "\x1b[4;10H" + heart + "\x1b[11Gx") << selector;
  }
}

TEST(Render, CodePage437CharsetSendsGlyphBytesButNoControls) {
  con::Renderer r = makeRenderer(ColourMode::Ansi16, con::Charset::Cp437);
  con::Grid g = everyCellGrid();
  std::string out = renderOnce(r, g);
  EXPECT_NE(out.find("m\xdb"), std::string::npos);  // the full block as its byte
  EXPECT_EQ(out.find("\xe2\x96\x88"), std::string::npos);  // not as UTF-8
  for (unsigned char control : {0, 7, 8, 9, 10, 12, 13})
    EXPECT_EQ(out.find(static_cast<char>(control)), std::string::npos) << int(control);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1b') continue;
    ASSERT_LT(i + 1, out.size());
    EXPECT_EQ(out[i + 1], '[') << "only the renderer's own sequences begin with ESC, at " << i;
  }
}

TEST(Render, EraseFollowsTheSetting) {
  con::Grid g;
  for (int c = 1; c <= 80; ++c) g.at(1, c) = con::Cell{' ', 0x10};  // a blue row
  for (bool erase : {true, false}) {
    con::RenderOptions o;
    o.colours = ColourMode::Ansi16;
    o.eraseInColour = erase;
    con::Renderer r;
    con::initRenderer(r, o);
    std::string out = renderOnce(r, g);
    EXPECT_EQ(out.find("\x1b[80X") != std::string::npos, erase);
  }
}

TEST(Render, TooSmallMessageFitsAndNamesBothSizes) {
  std::string out;
  con::tooSmallMessage(tooSmallText(40, 10), 40, 10, out);
  Emulator e(10, 40);
  e.feed(out);
  std::string text = e.allText();
  EXPECT_NE(text.find("80 columns"), std::string::npos) << text;
  EXPECT_NE(text.find("25"), std::string::npos) << text;
  EXPECT_NE(text.find("40 columns and 10"), std::string::npos) << text;
  std::string tiny;
  con::tooSmallMessage(tooSmallText(12, 3), 12, 3, tiny);
  Emulator small(3, 12);
  small.feed(tiny);
  EXPECT_NE(small.allText().find("Quorvalis"), std::string::npos);
}

TEST(Render, LeaveSequencePutsTheCursorBelowTheScreen) {
  con::Renderer r = makeRenderer(ColourMode::Direct);
  Emulator e(30, 80);
  con::Grid g = everyCellGrid();
  std::string out;
  con::enterSequence(out);
  con::render(r, g, out);
  con::leaveSequence(out);
  e.feed(out);
  EXPECT_EQ(e.differences(g, ColourMode::Direct, false), "");
  EXPECT_EQ(e.cursorRow(), 26);
  EXPECT_EQ(e.cursorColumn(), 1);
}

}  // namespace

// Drawing: the bytes that bring a terminal of today from what it shows to
// what the console's grid holds.
//
// Pure: the renderer remembers what it last sent (the cells, the colours
// the terminal writes with, where its cursor stands) and, given the wanted
// grid, appends the escape sequences and characters that make the terminal
// show it: only the cells that look different, the cursor placed explicitly
// at the start of every row and wherever a glyph may have been drawn wider,
// colours changed only where they change and where they show. A second render of the same grid sends
// nothing. invalidate() makes the next render clear the terminal and redraw
// every cell.
//
// The console's screen stands at the terminal's top-left corner. The
// terminal is driven with autowrap off (see enterSequence), so a glyph drawn
// wider than one cell can never wrap a row or scroll the screen.
//
// The bbs colours (AnsiBbs) go with what the PC's own ANSI driver spoke,
// for BBS terminals that know no more: cursor position and the four cursor
// moves, erase screen, erase to the end of the row, colours. Autowrap stays
// as the terminal has it, on, and the cursor is placed again after the
// last column, whether the terminal wrapped at once or defers the wrap.
// The bottom-right cell is never written, since a glyph there scrolls a
// terminal that wraps at once: it is erased in its background, and its
// glyph does not show (a full block in a dim colour shows as that colour).
#pragma once
#include <cstdint>
#include <string>

#include "console/grid.h"

namespace con {

// 24-bit, the 256 palette, the 16 ANSI colours (bright ones by SGR 90 to
// 97), the 16 as BBS terminals have always taken them (a bright
// foreground by SGR 1; only SGR 0 switches bright or blink off), and the
// 16 ANSI colours with the terminal's own sixteen set to the VGA card's
// while the program runs: the exact colours in the codes of the 16 (see
// enterSequence).
enum class ColourMode : uint8_t { Direct, Palette256, Ansi16, AnsiBbs, VgaPalette };
enum class Charset : uint8_t { Utf8, Cp437 };

struct RenderOptions {
  ColourMode colours = ColourMode::Direct;
  Charset charset = Charset::Utf8;
  // The ten glyphs that also have an emoji form are followed by U+FE0E.
  bool textPresentation = true;
  // Runs of blanks may be erased (ECH) rather than written; the terminal
  // paints erased cells in the current background.
  bool eraseInColour = true;
};

// What the terminal is known to show.
struct Shown {
  Cell cells[kRows][kColumns];
  bool valid = false;  // false: it may show anything, and the next render redraws all
  int pen = -1;        // the attribute it writes with; -1 when unknown
  int row = 0;         // its cursor in console coordinates; 0 when unknown
  int column = 0;
};

// What the renderer prepares once for its options: each glyph as sent,
// whether the cursor can be trusted after it, and each colour's parameters.
struct Renderer {
  RenderOptions options;
  Shown shown;
  char glyphBytes[256][8];
  uint8_t glyphLength[256];
  bool untrustedAfter[256];
  char colourCode[2][16][16];  // [0] foreground, [1] background
  uint8_t colourLength[2][16];
  bool asciiAsIs;  // the printable ASCII glyphs (space to ~) are sent as their own bytes
};

void initRenderer(Renderer& renderer, const RenderOptions& options);
void invalidate(Renderer& renderer);

// Appends the bytes that make the terminal show the wanted cells, with its
// cursor at the grid's cursor; appends nothing when it already does.
void render(Renderer& renderer, const Grid& wanted, std::string& out);

// Sent when the program takes the terminal, and again when it takes it
// back after a stop: autowrap off (nothing for the bbs colours, which leave
// autowrap alone); for the VGA palette, the terminal's sixteen colours set
// to it, each by OSC 4 (ESC ] 4 ; n ; rgb:rr/gg/bb ESC \, n the ANSI
// number).
void enterSequence(std::string& out, ColourMode colours = ColourMode::Direct);
// Sent on the way out: colours and autowrap as a terminal starts (and for
// the VGA palette the terminal's own sixteen colours back, OSC 104), the
// cursor at the start of the row below the screen, so that the last screen
// stays in view with the shell's prompt under it.
void leaveSequence(std::string& out, ColourMode colours = ColourMode::Direct);
// Shown instead of the screen while the terminal is smaller than 80 by 25:
// the program's words (the size needed and the size seen), fitted to the
// terminal's columns and rows.
void tooSmallMessage(const std::string& text, int columns, int rows, std::string& out);

// Two cells look the same on a terminal: the same glyph (0 and the blank
// alike) and the same colours where they show. A blank shows only its
// background, the full block only its foreground and blink.
bool looksSame(Cell a, Cell b);

// The colours of the PC's palette.
struct Rgb {
  uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};
Rgb vgaColour(int pcColour);          // 0 to 15, in the PC's numbering (1 blue, 4 red, 6 brown)
int nearestPaletteColour(int pcColour);  // the nearest of the 256 palette's colours 16 to 255
int ansiColour(int pcColour);         // the 16 ANSI colours' number: 0 to 7, bright 8 to 15

}  // namespace con

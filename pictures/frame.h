// The console's grid as the ANSI stream the picture library draws exactly:
// the 25 rows one after another, 80 cells each with no line ends between
// them (the library wraps after the 80th cell as the console does), and a
// colour sequence only before a cell whose colours differ from the last.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "console/grid.h"

namespace pictures {

// False for the five bytes an ANSI stream cannot carry as glyphs: tab,
// line feed, carriage return, ESC and the end-of-file mark 26. No Screen
// of the issue and no pop-up puts them in a cell.
bool streamCanCarry(uint8_t glyph);

struct CellPlace {
  int row, column;  // 1-based
};

// The first cell, row by row, whose glyph the stream cannot carry.
std::optional<CellPlace> firstUncarriedCell(const con::Grid& grid);

// The colour sequence that sets a PC attribute from any state: a reset,
// then bold for a bright foreground, blink, the foreground and the
// background ("\x1b[0;1;5;33;44m" for 0xDE).
std::string colourSequence(uint8_t attribute);

// The grid as the stream: 2,000 glyphs and the colour sequences between
// them. A cell the stream cannot carry must have been refused before.
std::string gridAsAnsi(const con::Grid& grid);

}  // namespace pictures

// The PC's text screen: 80 by 25 cells, one cursor, the output stream's
// colours and one remembered cursor position. Plain values, no I/O.
#pragma once
#include <cstdint>

#include "console/pc.h"

namespace con {

struct Cell {
  uint8_t glyph = ' ';
  uint8_t attribute = kLightGrayOnBlack;
  bool operator==(const Cell&) const = default;
};

struct Grid {
  Cell cells[kRows][kColumns];
  int row = 1;     // cursor, 1 to 25
  int column = 1;  // cursor, 1 to 80
  uint8_t attribute = kLightGrayOnBlack;  // the output stream's colours
  int savedRow = 1;
  int savedColumn = 1;

  Cell& at(int r, int c) { return cells[r - 1][c - 1]; }
  const Cell& at(int r, int c) const { return cells[r - 1][c - 1]; }
  bool operator==(const Grid&) const = default;
};

// Blanks in the given colours over columns left..right of rows top..bottom,
// both ends included, 1-based.
void fillRect(Grid& grid, int left, int top, int right, int bottom, uint8_t attribute);

// Moves the rows top+1..bottom of columns left..right up one row; the
// bottom row becomes blank in the given colours.
void scrollRect(Grid& grid, int left, int top, int right, int bottom, uint8_t attribute);

}  // namespace con

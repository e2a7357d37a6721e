// The windowed output: a rectangle of the same grid with colours of its own.
// It moves the grid's one cursor but never reads or changes the stream's
// attribute, and the stream never changes its colours.
#pragma once
#include <cstdint>

#include "console/grid.h"

namespace con {

struct Window {
  int left = kScreenLeft, top = kScreenTop, right = kScreenRight, bottom = kScreenBottom;
  uint8_t attribute = kLightGrayOnBlack;
};

// Sets the window and puts the cursor in its top-left cell; an empty or
// off-screen rectangle is refused (false) and changes nothing.
bool setWindow(Grid& grid, Window& window, int left, int top, int right, int bottom);

// Foreground c mod 16, blink when c has 128; the background is kept.
void setTextColor(Window& window, int colour);
// Background c (0 to 7); foreground and blink are kept.
void setTextBackground(Window& window, int colour);

// Blanks in the window's colours, cursor to its top-left cell.
void clearWindow(Grid& grid, const Window& window);

// One byte at the cursor: "\r" to the left column, "\n" one row down,
// "\b" one column left (not past the left edge, erasing nothing); any other
// byte is drawn and the cursor moves right, wrapping at the right column.
// Moving below the bottom row scrolls the window alone.
void windowPut(Grid& grid, const Window& window, unsigned char byte);

// Copies the rectangle's cells, row by row, two bytes a cell (glyph,
// attribute). False, and nothing copied, for a rectangle off the screen.
bool copyOut(const Grid& grid, int left, int top, int right, int bottom, unsigned char* buffer);
bool copyIn(Grid& grid, int left, int top, int right, int bottom, const unsigned char* buffer);

}  // namespace con

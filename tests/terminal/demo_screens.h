// What the terminal tests' demo program draws, through the console
// services, so that a test can draw the same on a console of its own and
// compare.
#pragma once
#include "console/grid.h"

// A grid whose cells hold every glyph and every attribute: glyph i mod 256
// with attribute (5i + i/256) mod 256, cell i counted row by row.
con::Grid everyCellGrid();

// Screen 0: every cell of everyCellGrid, put straight into the cells.
// Screen 1: a Screen of the magazine's own format: double clear, colours,
// blink, line drawing, the remembered position, a wrapped full row and a
// scroll.
void drawDemoScreen(int screen);

// A key byte, echoed in hexadecimal on the bottom row in a window of its own.
void echoKey(int key);

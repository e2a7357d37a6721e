// Reading a picture back: a PNG decoded to RGB pixels, the ink of every
// glyph of the picture library's font, and a grid checked against a
// picture cell by cell.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/grid.h"

namespace pictest {

struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3, row by row
  std::string error;         // why the PNG could not be decoded
};
Pixels decodePng(const std::string& png);

// For each glyph byte, its 16 rows of 8 pixels, bit 7 the leftmost: the
// pixels the glyph inks. Taken from the library's own font through its
// binary loader, which reads raw glyph and attribute bytes, so no ANSI
// stream is involved.
using GlyphInk = std::array<std::array<uint8_t, 16>, 256>;
const GlyphInk& glyphInk();

// Checks every pixel of the picture against the grid: inked pixels in the
// cell's foreground VGA colour, the others in its background, each pixel
// of the 640 by 400 picture a scale by scale square. Empty when every
// pixel matches; otherwise the first mismatch and how many cells differ.
std::string cellsMismatch(const con::Grid& grid, const Pixels& picture, int scale = 1);

}  // namespace pictest

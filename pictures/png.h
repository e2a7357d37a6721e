// A PNG of the console's grid, drawn by the PC text-screen library
// (libansilove) from the grid's ANSI stream: its 8 by 16 font and VGA
// palette, 640 by 400 pixels, or larger by a whole factor. Blinking cells
// are drawn in their visible phase.
#pragma once
#include <string>

#include "console/grid.h"

namespace pictures {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kLargestScale = 8;

struct Png {
  std::string bytes;  // the PNG file; empty on failure
  std::string error;  // why it could not be drawn; empty on success
  explicit operator bool() const { return error.empty(); }
};

// scale 1 to kLargestScale: each pixel of the 640 by 400 picture drawn as
// a scale by scale square.
Png drawGrid(const con::Grid& grid, int scale = 1);

}  // namespace pictures

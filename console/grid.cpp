#include "console/grid.h"

#include <algorithm>

namespace con {

void fillRect(Grid& grid, int left, int top, int right, int bottom, uint8_t attribute) {
  for (int r = top; r <= bottom; ++r) std::fill(&grid.at(r, left), &grid.at(r, right) + 1, Cell{' ', attribute});
}

void scrollRect(Grid& grid, int left, int top, int right, int bottom, uint8_t attribute) {
  for (int r = top; r < bottom; ++r) std::copy(&grid.at(r + 1, left), &grid.at(r + 1, right) + 1, &grid.at(r, left));
  fillRect(grid, left, bottom, right, bottom, attribute);
}

}  // namespace con

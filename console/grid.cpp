#include "console/grid.h"

#include <cstring>

namespace con {

// One row of blanks is made, then copied over each row whole: wide stores
// where a cell at a time would take 2,000 for a clear.
void fillRect(Grid& grid, int left, int top, int right, int bottom, uint8_t attribute) {
  Cell row[kColumns];
  for (Cell& cell : row) cell = Cell{' ', attribute};
  std::size_t bytes = sizeof(Cell) * (right - left + 1);
  for (int r = top; r <= bottom; ++r) std::memcpy(&grid.at(r, left), row, bytes);
}

void scrollRect(Grid& grid, int left, int top, int right, int bottom, uint8_t attribute) {
  std::size_t bytes = sizeof(Cell) * (right - left + 1);
  for (int r = top; r < bottom; ++r) std::memcpy(&grid.at(r, left), &grid.at(r + 1, left), bytes);
  fillRect(grid, left, bottom, right, bottom, attribute);
}

}  // namespace con

#include "console/window.h"

#include <algorithm>

namespace con {
namespace {

bool onScreen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= kColumns && bottom <= kRows && left <= right && top <= bottom;
}

// The stream may have left the shared cursor outside the window; windowed
// output then starts from the nearest cell inside it.
void keepCursorInside(Grid& g, const Window& w) {
  g.row = std::clamp(g.row, w.top, w.bottom);
  g.column = std::clamp(g.column, w.left, w.right);
}

void windowLineDown(Grid& g, const Window& w) {
  if (g.row < w.bottom)
    ++g.row;
  else
    scrollRect(g, w.left, w.top, w.right, w.bottom, w.attribute);
}

}  // namespace

bool setWindow(Grid& grid, Window& window, int left, int top, int right, int bottom) {
  if (!onScreen(left, top, right, bottom)) return false;
  window.left = left, window.top = top, window.right = right, window.bottom = bottom;
  grid.row = top, grid.column = left;
  return true;
}

void setTextColor(Window& window, int colour) {
  window.attribute = static_cast<uint8_t>((window.attribute & 0x70) | (colour & 0x8F));
}

void setTextBackground(Window& window, int colour) {
  window.attribute = static_cast<uint8_t>((window.attribute & 0x8F) | ((colour & 0x07) << 4));
}

void clearWindow(Grid& grid, const Window& window) {
  fillRect(grid, window.left, window.top, window.right, window.bottom, window.attribute);
  grid.row = window.top, grid.column = window.left;
}

void windowPut(Grid& g, const Window& w, unsigned char byte) {
  keepCursorInside(g, w);
  switch (byte) {
    case '\r': g.column = w.left; return;
    case '\n': windowLineDown(g, w); return;
    case '\b':
      if (g.column > w.left) --g.column;
      return;
    default:
      g.at(g.row, g.column) = Cell{byte, w.attribute};
      if (++g.column > w.right) {
        g.column = w.left;
        windowLineDown(g, w);
      }
  }
}

bool copyOut(const Grid& grid, int left, int top, int right, int bottom, unsigned char* buffer) {
  if (!onScreen(left, top, right, bottom)) return false;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      *buffer++ = grid.at(r, c).glyph;
      *buffer++ = grid.at(r, c).attribute;
    }
  return true;
}

bool copyIn(Grid& grid, int left, int top, int right, int bottom, const unsigned char* buffer) {
  if (!onScreen(left, top, right, bottom)) return false;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      grid.at(r, c).glyph = *buffer++;
      grid.at(r, c).attribute = *buffer++;
    }
  return true;
}

}  // namespace con

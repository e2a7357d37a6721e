// Random windows, colours and texts through the windowed output, and
// gettext/puttext with any rectangle (on the screen, across an edge, empty,
// reversed, or with coordinates at the ends of int) into buffers of exactly
// the size the rectangle needs: the cursor stays on the screen, a refused
// rectangle touches nothing, puttext changes only the cells of its
// rectangle, and gettext then copies back exactly what was put.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/scripted.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  int next() { return at < size ? data[at++] : 0; }
  // Mostly near the screen, a few cells past each edge; sometimes far off.
  int coordinate(int limit) {
    int b = next();
    if (b >= 250) {
      static const int far[6] = {INT_MIN, INT_MIN + 1, -1000000, 1000000, INT_MAX - 1, INT_MAX};
      return far[b - 250];
    }
    return b % (limit + 6) - 2;  // -2 .. limit + 3
  }
  int column() { return coordinate(con::kColumns); }
  int row() { return coordinate(con::kRows); }
};

void requireOnScreen(const con::Console& c) {
  const con::Grid& g = c.grid;
  if (g.row < 1 || g.row > con::kRows || g.column < 1 || g.column > con::kColumns) std::abort();
  const con::Window& w = c.window;
  if (w.left < 1 || w.right > con::kColumns || w.top < 1 || w.bottom > con::kRows) std::abort();
  if (w.left > w.right || w.top > w.bottom) std::abort();
}

bool onScreen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= con::kColumns && bottom <= con::kRows && left <= right && top <= bottom;
}

bool inside(int r, int c, int left, int top, int right, int bottom) {
  return r >= top && r <= bottom && c >= left && c <= right;
}

// gettext, then puttext of the same cells changes nothing; puttext of other
// bytes changes only the rectangle, and gettext reads them back.
void rectangleRoundTrip(Reader& in) {
  int left = in.column(), top = in.row(), right = in.column(), bottom = in.row();
  bool valid = onScreen(left, top, right, bottom);
  size_t bytes = valid ? static_cast<size_t>((right - left + 1) * (bottom - top + 1) * 2) : 1;
  std::vector<unsigned char> buffer(bytes, 0xA5);
  con::Grid before = con::current().grid;
  if (con::gettext(left, top, right, bottom, buffer.data()) != (valid ? 1 : 0)) std::abort();
  if (!valid) {
    if (buffer[0] != 0xA5) std::abort();
    if (con::puttext(left, top, right, bottom, buffer.data()) != 0) std::abort();
    if (!(con::current().grid == before)) std::abort();
    return;
  }
  if (con::puttext(left, top, right, bottom, buffer.data()) != 1) std::abort();
  if (!(con::current().grid == before)) std::abort();

  std::vector<unsigned char> other(bytes), back(bytes);
  for (unsigned char& b : other) b = static_cast<unsigned char>(in.next());
  if (con::puttext(left, top, right, bottom, other.data()) != 1) std::abort();
  const con::Grid& after = con::current().grid;
  if (after.row != before.row || after.column != before.column || after.attribute != before.attribute) std::abort();
  for (int r = 1; r <= con::kRows; ++r)
    for (int c = 1; c <= con::kColumns; ++c)
      if (!inside(r, c, left, top, right, bottom) && !(after.at(r, c) == before.at(r, c))) std::abort();
  if (con::gettext(left, top, right, bottom, back.data()) != 1 || back != other) std::abort();
}

void run(const uint8_t* data, size_t size) {
  Reader in{data, size};
  while (in.more()) {
    switch (in.next() % 8) {
      case 0: {
        int l = in.column(), t = in.row(), r = in.column(), b = in.row();
        con::Window was = con::current().window;
        if (con::window(l, t, r, b) != (onScreen(l, t, r, b) ? 1 : 0)) std::abort();
        const con::Window& now = con::current().window;
        if (!onScreen(l, t, r, b) && (now.left != was.left || now.top != was.top || now.right != was.right ||
                                      now.bottom != was.bottom))
          std::abort();
        break;
      }
      case 1: con::textcolor(in.next()); break;
      case 2: con::textbackground(in.next()); break;
      case 3: con::clrscr(); break;
      case 4: {
        char text[24] = {};
        int length = in.next() % 23;
        for (int i = 0; i < length; ++i) text[i] = static_cast<char>(in.next() | 1);
        con::cputs(text);
        break;
      }
      case 5: con::putch(in.next()); break;
      case 6: rectangleRoundTrip(in); break;
      case 7: {
        unsigned char byte = static_cast<unsigned char>(in.next());
        con::streamBytes(reinterpret_cast<const char*>(&byte), 1);
        break;
      }
    }
    requireOnScreen(con::current());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  con::runScripted([&] { run(data, size); }, {});
  return 0;
}

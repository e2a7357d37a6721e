// Random windows, colours and texts through the windowed output, and
// gettext/puttext with any rectangle into buffers of exactly the size the
// rectangle needs: the cursor stays on the screen, a refused rectangle
// touches nothing, and what gettext copies puttext puts back.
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
  int coordinate() { return next() % 30 - 2; }  // also a little off the screen
};

void requireOnScreen(const con::Console& c) {
  const con::Grid& g = c.grid;
  if (g.row < 1 || g.row > con::kRows || g.column < 1 || g.column > con::kColumns) std::abort();
  const con::Window& w = c.window;
  if (w.left < 1 || w.right > con::kColumns || w.top < 1 || w.bottom > con::kRows) std::abort();
  if (w.left > w.right || w.top > w.bottom) std::abort();
}

void rectangleRoundTrip(Reader& in) {
  int left = in.coordinate() * 3, top = in.coordinate(), right = in.coordinate() * 3, bottom = in.coordinate();
  bool valid = left >= 1 && top >= 1 && right <= con::kColumns && bottom <= con::kRows && left <= right && top <= bottom;
  size_t bytes = valid ? static_cast<size_t>((right - left + 1) * (bottom - top + 1) * 2) : 1;
  std::vector<unsigned char> buffer(bytes, 0xA5);
  if (con::gettext(left, top, right, bottom, buffer.data()) != (valid ? 1 : 0)) std::abort();
  if (!valid) {
    if (buffer[0] != 0xA5) std::abort();
    if (con::puttext(left, top, right, bottom, buffer.data()) != 0) std::abort();
    return;
  }
  con::Grid before = con::current().grid;
  if (con::puttext(left, top, right, bottom, buffer.data()) != 1) std::abort();
  if (!(con::current().grid == before)) std::abort();
}

void run(const uint8_t* data, size_t size) {
  Reader in{data, size};
  while (in.more()) {
    switch (in.next() % 8) {
      case 0: {
        int l = in.coordinate() * 3, t = in.coordinate(), r = in.coordinate() * 3, b = in.coordinate();
        con::window(l, t, r, b);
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

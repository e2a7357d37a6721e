// Any bytes into a fresh console's output stream: the cursor and the
// remembered position stay on the screen, and the same bytes in two pieces
// draw the same screen as in one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/ansi.h"
#include "console/grid.h"

namespace {

void requireOnScreen(const con::Grid& g) {
  if (g.row < 1 || g.row > con::kRows || g.column < 1 || g.column > con::kColumns) std::abort();
  if (g.savedRow < 1 || g.savedRow > con::kRows || g.savedColumn < 1 || g.savedColumn > con::kColumns) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  con::Grid whole;
  con::AnsiParser wholeParser;
  con::streamWrite(whole, wholeParser, data, size);
  requireOnScreen(whole);

  size_t cut = size ? data[0] % (size + 1) : 0;
  con::Grid pieces;
  con::AnsiParser piecesParser;
  con::streamWrite(pieces, piecesParser, data, cut);
  requireOnScreen(pieces);
  con::streamWrite(pieces, piecesParser, data + cut, size - cut);
  requireOnScreen(pieces);
  if (!(pieces == whole)) std::abort();
  return 0;
}

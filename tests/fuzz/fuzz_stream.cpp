// Any bytes into a fresh console's output stream: the cursor and the
// remembered position stay on the screen after every piece, and the same
// bytes in pieces (their sizes taken from the bytes themselves) draw the
// same screen as in one.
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

  con::Grid pieces;
  con::AnsiParser piecesParser;
  for (size_t at = 0; at < size;) {
    size_t piece = 1 + data[at] % 16;
    if (piece > size - at) piece = size - at;
    con::streamWrite(pieces, piecesParser, data + at, piece);
    requireOnScreen(pieces);
    at += piece;
  }
  if (!(pieces == whole)) std::abort();
  return 0;
}

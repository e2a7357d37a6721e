// The output stream's interpreter: bytes with ANSI control sequences, drawn
// into the grid the way the PC's console driver draws them.
//
// Glyphs wrap at once after column 80 and scroll from row 25; 13 returns to
// column 1 and 10 moves down one row; every other byte is a glyph. The
// sequences ESC[2J, ESC[r;cH, ESC[nA, ESC[nC, ESC[nD, ESC[s, ESC[u and
// ESC[...m act; any other sequence is read whole and has no effect.
#pragma once
#include <cstddef>
#include <cstdint>

#include "console/grid.h"
#include "console/sequence.h"

namespace con {

// How the PC's driver reads a sequence: any byte from @ to ~ ends it, ESC
// and one byte from 0 to ~ is a sequence of its own, a control or a byte
// above ~ breaks it (and then stands alone).
extern const SequenceGrammar kDriverGrammar;

// Where the interpreter is between two bytes; a sequence may arrive in
// pieces across calls.
struct AnsiParser {
  SequenceReader reader{&kDriverGrammar};
  static constexpr int kMaxParameters = 16;
  int parameters[kMaxParameters] = {};  // as the reader gave them; -1 for one with no digits
  int count = 0;         // parameters so far
  bool ignored = false;  // more than kMaxParameters: the sequence has no effect
};

void streamWrite(Grid& grid, AnsiParser& parser, const unsigned char* bytes, std::size_t length);

}  // namespace con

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

namespace con {

// Where the interpreter is between two bytes; a sequence may arrive in
// pieces across calls.
struct AnsiParser {
  enum State : uint8_t { Ground, Escape, Sequence } state = Ground;
  static constexpr int kMaxParameters = 16;
  int parameters[kMaxParameters] = {};
  int count = 0;         // parameters begun so far
  bool ignored = false;  // a private or intermediate byte: the sequence has no effect
};

void streamWrite(Grid& grid, AnsiParser& parser, const unsigned char* bytes, std::size_t length);

}  // namespace con

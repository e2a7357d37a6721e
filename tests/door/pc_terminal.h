// A terminal that knows only what the PC's own ANSI driver knew, to read
// back what the door sends in its bbs colours: cursor position (H, f), the
// four moves (A B C D), erase screen (J with 2), erase to the end of the
// row (K), colours (m, which it does not keep), save and restore (s, u),
// and CR, LF and backspace; the other bytes below 32 are glyphs, as on
// the PC, but for NUL, bell, tab and form feed. It wraps at once: a glyph
// in the last column puts the cursor at the start of the next row, and on
// the bottom row scrolls the screen. Every other sequence or control is
// noted, not done.
#pragma once
#include <string>

#include "console/grid.h"

class PcTerminal {
 public:
  // utf8: the bytes are UTF-8 (U+FE0E takes no cell); else each byte is a
  // code page 437 glyph.
  explicit PcTerminal(bool utf8);
  void feed(const std::string& bytes);

  int scrolls() const { return scrolls_; }
  // What it did not know, one line each: "ESC [ 5 X", "control 7".
  const std::string& unknown() const { return unknown_; }
  // What differs between its glyphs and the grid's (each glyph as the
  // character the code page gives it; 0 a blank), and the cursor when
  // asked. Empty when they agree.
  std::string differences(const con::Grid& grid, bool withCursor = true) const;

 private:
  void glyph(char32_t c);
  void lineFeed();
  void sequence(const std::string& parameters, char final);
  char32_t cells_[con::kRows][con::kColumns];
  int row_ = 1, column_ = 1, savedRow_ = 1, savedColumn_ = 1;
  int scrolls_ = 0;
  bool utf8_;
  char32_t pending_ = 0;  // a UTF-8 character being read
  int continuations_ = 0;
  enum class State { Text, Escape, Sequence } state_ = State::Text;
  std::string parameters_;
  std::string unknown_;
};

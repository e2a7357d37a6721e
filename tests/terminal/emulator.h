// A terminal emulator for tests (libvterm), fed what the program sends,
// and the comparison of what it shows with a console grid.
#pragma once
#include <string>

#include "console/grid.h"
#include "console/render.h"

struct VTerm;
struct VTermScreen;

class Emulator {
 public:
  Emulator(int rows, int columns);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // Bytes as the terminal received them. A UTF-8 character cut at the end
  // is held back until the rest arrives (libvterm 0.1.4 decodes one split
  // across two writes wrongly).
  void feed(const std::string& bytes);
  void resize(int rows, int columns);
  // What the terminal answers to the questions it was fed (a device
  // attributes request, a status string request), taken once.
  std::string replies();

  // One row as UTF-8, blanks for empty cells; rows and columns from 1.
  std::string rowText(int row) const;
  std::string allText() const;
  // What shows of every cell of the top-left rows by columns (characters,
  // colours and attributes; a blank shows no foreground, the full block no
  // background) and the cursor, as text: equal dumps, equal screens.
  std::string dump(int rows, int columns) const;
  int cursorRow() const;
  int cursorColumn() const;

  // What differs between the emulator's top-left 80 by 25 cells and the
  // grid, in the colours the mode sends: glyph, foreground, background and
  // blink of every cell where they show (a blank shows only its background,
  // the full block only its foreground and blink), and the cursor when
  // asked. Empty when they agree.
  std::string differences(const con::Grid& grid, con::ColourMode mode, bool withCursor = true) const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  std::string carry_;
};

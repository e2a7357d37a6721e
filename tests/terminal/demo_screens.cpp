#include "tests/terminal/demo_screens.h"

#include <cstdio>
#include <string>

#include "console/console.h"

con::Grid everyCellGrid() {
  con::Grid grid;
  for (int i = 0; i < con::kRows * con::kColumns; ++i) {
    grid.cells[i / con::kColumns][i % con::kColumns] =
        con::Cell{static_cast<uint8_t>(i % 256), static_cast<uint8_t>((5 * i + i / 256) % 256)};
  }
  return grid;
}

namespace {

void drawEveryCell() {
  con::Grid grid = everyCellGrid();
  unsigned char buffer[con::kRows * con::kColumns * 2];
  for (int i = 0; i < con::kRows * con::kColumns; ++i) {
    buffer[2 * i] = grid.cells[i / con::kColumns][i % con::kColumns].glyph;
    buffer[2 * i + 1] = grid.cells[i / con::kColumns][i % con::kColumns].attribute;
  }
  con::puttext(1, 1, con::kColumns, con::kRows, buffer);
  con::printf("\x1b[12;40H");
}

void drawArt() {
  std::string s = "\x1b[2J\x1b[0;37;40m\x1b[2J";
  s += "\x1b[0;1;36m\xc9";
  s += std::string(78, '\xcd');
  s += "\xbb";  // a full row of 80: the next glyph wraps at once
  s += "\xba\x1b[0;33;44;5;1m blinking bright yellow on blue \x1b[0;31m brown? no: \x1b[33mbrown\x1b[0m";
  s += "\x1b[3;1H\x1b[32m\x03\x04\x05\x06 \x0c\x0f\x10\x12\x15\x18\x19\x1d\x1e \xb0\xb1\xb2\xdb\xdc\xdd\xde\xdf";
  s += "\x1b[s\n\x1b[u\x1b[1;30;47m grey on white \x1b[0m";
  s += "\x1b[5;10H\x1b[45m\x1b[2Jmagenta clear";
  s += "\x1b[0m\x1b[25;1H";
  for (int i = 0; i < 3; ++i) s += "\nscrolled line " + std::to_string(i);
  s += "\x1b[10;70H\x1b[1;35mend\x1b[255D\x1b[A<";
  con::puts(s.c_str());
}

}  // namespace

void drawDemoScreen(int screen) {
  if (screen == 0)
    drawEveryCell();
  else
    drawArt();
}

void echoKey(int key) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X ", key & 0xFF);
  con::window(1, 25, 80, 25);
  con::textcolor(15);
  con::textbackground(1);
  con::cputs(hex);
}

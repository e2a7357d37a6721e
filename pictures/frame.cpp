#include "pictures/frame.h"

#include "console/pc.h"

namespace pictures {

bool streamCanCarry(uint8_t glyph) {
  return glyph != '\t' && glyph != '\n' && glyph != '\r' && glyph != 26 && glyph != 27;
}

std::optional<CellPlace> firstUncarriedCell(const con::Grid& grid) {
  for (int r = 1; r <= con::kRows; ++r)
    for (int c = 1; c <= con::kColumns; ++c)
      if (!streamCanCarry(grid.at(r, c).glyph)) return CellPlace{r, c};
  return std::nullopt;
}

std::string colourSequence(uint8_t attribute) {
  int foreground = attribute & 15, background = (attribute >> 4) & 7;
  // Always from a reset: the library brightens the foreground it has on
  // each bold, so a bold on top of a bright one would overflow it.
  std::string s = "\x1b[0;";
  if (foreground & 8) s += "1;";
  if (attribute & 128) s += "5;";
  s += "3" + std::to_string(con::kAnsiPcOrder[foreground & 7]) + ";4" + std::to_string(con::kAnsiPcOrder[background]) +
       "m";
  return s;
}

std::string gridAsAnsi(const con::Grid& grid) {
  std::string out;
  out.reserve(con::kRows * con::kColumns * 2);
  uint8_t pen = con::kLightGrayOnBlack;  // the library starts in light gray on black
  for (int r = 1; r <= con::kRows; ++r)
    for (int c = 1; c <= con::kColumns; ++c) {
      const con::Cell& cell = grid.at(r, c);
      if (cell.attribute != pen) {
        out += colourSequence(cell.attribute);
        pen = cell.attribute;
      }
      out += static_cast<char>(cell.glyph);
    }
  return out;
}

}  // namespace pictures

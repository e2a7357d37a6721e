#include "tests/terminal/emulator.h"

#include <vterm.h>

#include <cstdio>

#include "console/cp437.h"

namespace {

// Where the last UTF-8 character of the bytes begins, when it is cut short;
// the length of the bytes otherwise.
std::size_t completeLength(const std::string& bytes) {
  std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
    unsigned char b = static_cast<unsigned char>(bytes[n - back]);
    if ((b & 0xC0) == 0x80) continue;
    std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return need > back ? n - back : n;
  }
  return n;
}

std::string describeColour(const VTermColor& c) {
  char text[32];
  if (VTERM_COLOR_IS_RGB(&c))
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.rgb.red, c.rgb.green, c.rgb.blue);
  else
    std::snprintf(text, sizeof text, "index %d", c.indexed.idx);
  return text;
}

bool sameColour(const VTermColor& got, int pcColour, con::ColourMode mode) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&got) || VTERM_COLOR_IS_DEFAULT_BG(&got)) return false;
  switch (mode) {
    case con::ColourMode::Direct: {
      con::Rgb want = con::vgaColour(pcColour);
      return VTERM_COLOR_IS_RGB(&got) && got.rgb.red == want.red && got.rgb.green == want.green &&
             got.rgb.blue == want.blue;
    }
    case con::ColourMode::Palette256:
      return VTERM_COLOR_IS_INDEXED(&got) && got.indexed.idx == con::nearestPaletteColour(pcColour);
    case con::ColourMode::Ansi16:
    case con::ColourMode::VgaPalette:  // the palette set is the terminal's business; the numbers are the same
    case con::ColourMode::AnsiBbs:  // bold taken as bright, as a BBS terminal does
      return VTERM_COLOR_IS_INDEXED(&got) && got.indexed.idx == con::ansiColour(pcColour);
  }
  return false;
}

}  // namespace

Emulator::Emulator(int rows, int columns) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);  // a BBS terminal's bright foreground
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

Emulator::~Emulator() { vterm_free(vt_); }

void Emulator::feed(const std::string& bytes) {
  carry_ += bytes;
  std::size_t whole = completeLength(carry_);
  if (whole > 0) vterm_input_write(vt_, carry_.data(), whole);
  carry_.erase(0, whole);
}

void Emulator::resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }

std::string Emulator::replies() {
  std::string out;
  char buffer[256];
  for (std::size_t n; (n = vterm_output_read(vt_, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  return out;
}

std::string Emulator::rowText(int row) const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string text;
  for (int c = 0; c < columns; ++c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, c}, &cell);
    cp437::appendUtf8(text, cell.chars[0] ? cell.chars[0] : U' ');
  }
  return text;
}

std::string Emulator::allText() const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string text;
  for (int r = 1; r <= rows; ++r) text += rowText(r) + "\n";
  return text;
}

std::string Emulator::dump(int rows, int columns) const {
  std::string out;
  char text[96];
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      // What shows: a blank shows no glyph nor foreground, the full block no background.
      char32_t glyph = cell.chars[0];
      bool blank = glyph == 0 || glyph == U' ' || glyph == 0xA0, fullBlock = glyph == 0x2588;
      for (int k = 0; !blank && k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k]; ++k)
        cp437::appendUtf8(out, cell.chars[k]);
      std::string fg = blank ? "-" : describeColour(cell.fg), bg = fullBlock ? "-" : describeColour(cell.bg);
      std::snprintf(text, sizeof text, "|%s|%s|%d%d%d%d%d\n", fg.c_str(), bg.c_str(), !blank && cell.attrs.bold,
                    cell.attrs.underline, !blank && cell.attrs.blink, cell.attrs.reverse, cell.width);
      out += text;
    }
  out += "cursor " + std::to_string(cursorRow()) + "," + std::to_string(cursorColumn()) + "\n";
  return out;
}

int Emulator::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int Emulator::cursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

std::string Emulator::differences(const con::Grid& grid, con::ColourMode mode, bool withCursor) const {
  std::string out;
  int reported = 0;
  char line[200];
  for (int r = 1; r <= con::kRows; ++r) {
    for (int c = 1; c <= con::kColumns; ++c) {
      const con::Cell& want = grid.at(r, c);
      VTermScreenCell got;
      vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &got);
      char32_t wantChar = want.glyph == 0 ? U' ' : cp437::toUnicode[want.glyph];
      char32_t gotChar = got.chars[0] ? got.chars[0] : U' ';
      // What shows: a blank (0, space, no-break space) shows only its
      // background, the full block only its foreground and blink.
      bool blank = wantChar == U' ' || want.glyph == 0xFF;
      bool fullBlock = want.glyph == 0xDB;
      int fg = want.attribute & 15, bg = (want.attribute >> 4) & 7;
      bool blink = (want.attribute & 0x80) != 0;
      bool same = gotChar == wantChar && (fullBlock || sameColour(got.bg, bg, mode)) &&
                  (blank || (sameColour(got.fg, fg, mode) && (got.attrs.blink != 0) == blink));
      if (same) continue;
      if (++reported > 8) continue;
      std::snprintf(line, sizeof line,
                    "row %d column %d: want U+%04X fg %d bg %d blink %d; got U+%04X fg %s bg %s blink %d\n", r, c,
                    static_cast<unsigned>(wantChar), fg, bg, blink, static_cast<unsigned>(gotChar),
                    describeColour(got.fg).c_str(), describeColour(got.bg).c_str(), got.attrs.blink);
      out += line;
    }
  }
  if (reported > 8) out += std::to_string(reported - 8) + " more cells differ\n";
  if (withCursor && (cursorRow() != grid.row || cursorColumn() != grid.column)) {
    std::snprintf(line, sizeof line, "cursor: want %d,%d got %d,%d\n", grid.row, grid.column, cursorRow(),
                  cursorColumn());
    out += line;
  }
  return out;
}

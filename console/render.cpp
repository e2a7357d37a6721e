#include "console/render.h"

#include <cstring>

#include "console/cp437.h"

namespace con {
namespace {

// The PC's sixteen colours as the VGA card shows them.
constexpr Rgb kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The ANSI number of each of the PC's eight base colours (PC 1 is blue,
// ANSI 4 is blue).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kCubeLevels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

Rgb paletteColour(int index) {
  if (index >= 232) {
    uint8_t grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  int i = index - 16;
  return {static_cast<uint8_t>(kCubeLevels[i / 36]), static_cast<uint8_t>(kCubeLevels[(i / 6) % 6]),
          static_cast<uint8_t>(kCubeLevels[i % 6])};
}

int distance(Rgb a, Rgb b) {
  int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
  return r * r + g * g + bl * bl;
}

void appendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out += digits[--length];
}

int digitCount(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

int foreground(int attribute) { return attribute & 0x0F; }
int background(int attribute) { return (attribute >> 4) & 0x07; }
bool blinks(int attribute) { return (attribute & 0x80) != 0; }

void appendColour(std::string& out, ColourMode mode, int pcColour, bool isBackground) {
  switch (mode) {
    case ColourMode::Direct: {
      Rgb c = kVga[pcColour];
      out += isBackground ? "48;2;" : "38;2;";
      appendNumber(out, c.red);
      out += ';';
      appendNumber(out, c.green);
      out += ';';
      appendNumber(out, c.blue);
      break;
    }
    case ColourMode::Palette256:
      out += isBackground ? "48;5;" : "38;5;";
      appendNumber(out, nearestPaletteColour(pcColour));
      break;
    case ColourMode::Ansi16: {
      int ansi = ansiColour(pcColour);
      appendNumber(out, ansi >= 8 ? 90 + ansi - 8 : (isBackground ? 40 : 30) + ansi);
      break;
    }
  }
}

// Select graphic rendition from the pen the terminal has to the one wanted;
// only the parts that change, or all of them when the pen is unknown.
void changePen(Shown& s, const RenderOptions& o, int to, std::string& out) {
  if (s.pen == to) return;
  int from = s.pen;
  out += "\x1b[";
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (from < 0) {
    out += '0';
    first = false;
  }
  if (from < 0 || foreground(from) != foreground(to)) {
    separate();
    appendColour(out, o.colours, foreground(to), false);
  }
  if (from < 0 || background(from) != background(to)) {
    separate();
    appendColour(out, o.colours, background(to), true);
  }
  if (from < 0 ? blinks(to) : blinks(from) != blinks(to)) {
    separate();
    out += blinks(to) ? "5" : "25";
  }
  out += 'm';
  s.pen = to;
}

// Cursor to a cell: within the row it stands on by column alone, else by
// row and column.
void moveTo(Shown& s, int row, int column, std::string& out) {
  if (s.row == row && s.column == column) return;
  out += "\x1b[";
  if (s.row == row) {
    appendNumber(out, column);
    out += 'G';
  } else {
    appendNumber(out, row);
    if (column > 1) {
      out += ';';
      appendNumber(out, column);
    }
    out += 'H';
  }
  s.row = row;
  s.column = column;
}

int moveCost(int column) { return 3 + digitCount(column); }

bool isBlank(uint8_t glyph) { return glyph == ' ' || glyph == 0; }

struct RowPass {
  Renderer& r;
  const Grid& wanted;
  int row;
  bool all;  // every cell counts as changed

  bool changed(int column) const {
    return all || !(r.shown.cells[row - 1][column - 1] == wanted.at(row, column));
  }
  int nextChanged(int from) const {
    while (from <= kColumns && !changed(from)) ++from;
    return from;
  }
};

void writeCell(Renderer& r, int row, int column, Cell cell, std::string& out) {
  Shown& s = r.shown;
  moveTo(s, row, column, out);
  changePen(s, r.options, cell.attribute, out);
  out.append(r.glyphBytes[cell.glyph], r.glyphLength[cell.glyph]);
  s.cells[row - 1][column - 1] = cell;
  bool trusted = column < kColumns && !(r.options.charset == Charset::Utf8 && cp437::hasEmojiForm(cell.glyph));
  s.column = trusted ? column + 1 : 0;
}

// Blanks from column on in one background: erased at once when that is
// shorter than writing them. Gives the column after the run, or 0 when the
// run was not erased.
int eraseBlankRun(RowPass& p, int column, std::string& out) {
  Renderer& r = p.r;
  Cell first = p.wanted.at(p.row, column);
  if (!r.options.eraseInColour || !isBlank(first.glyph)) return 0;
  int end = column;  // the last changed cell of the run
  for (int c = column + 1; c <= kColumns; ++c) {
    Cell cell = p.wanted.at(p.row, c);
    if (!isBlank(cell.glyph) || background(cell.attribute) != background(first.attribute)) break;
    if (p.changed(c)) end = c;
  }
  int count = end - column + 1;
  bool moreAfter = p.nextChanged(end + 1) <= kColumns;
  int cost = 3 + digitCount(count) + (moreAfter ? moveCost(end + 1) : 0);
  if (cost >= count) return 0;
  Shown& s = r.shown;
  moveTo(s, p.row, column, out);
  if (s.pen < 0 || background(s.pen) != background(first.attribute)) changePen(s, r.options, first.attribute, out);
  out += "\x1b[";
  appendNumber(out, count);
  out += 'X';
  for (int c = column; c <= end; ++c) s.cells[p.row - 1][c - 1] = p.wanted.at(p.row, c);
  return end + 1;
}

// Unchanged cells between the cursor and the next change: written again
// when that is shorter than moving over them.
bool bridgeGap(RowPass& p, int from, int to, std::string& out) {
  Renderer& r = p.r;
  Shown& s = r.shown;
  if (s.row != p.row || s.column != from) return false;
  int bytes = 0;
  for (int c = from; c < to; ++c) {
    Cell cell = p.wanted.at(p.row, c);
    if (cell.attribute != s.pen || cp437::hasEmojiForm(cell.glyph)) return false;
    bytes += r.glyphLength[cell.glyph];
  }
  if (bytes >= moveCost(to)) return false;
  for (int c = from; c < to; ++c) writeCell(r, p.row, c, p.wanted.at(p.row, c), out);
  return true;
}

void renderRow(Renderer& r, const Grid& wanted, int row, bool all, std::string& out) {
  RowPass p{r, wanted, row, all};
  int column = p.nextChanged(1);
  while (column <= kColumns) {
    int after = eraseBlankRun(p, column, out);
    if (after == 0) {
      writeCell(r, row, column, wanted.at(row, column), out);
      after = column + 1;
    }
    int next = p.nextChanged(after);
    if (next > kColumns) break;
    if (next > after) bridgeGap(p, after, next, out);
    column = next;
  }
}

void prepareGlyphs(Renderer& r) {
  for (int g = 0; g < 256; ++g) {
    std::string bytes;
    if (r.options.charset == Charset::Cp437) {
      bytes += static_cast<char>(cp437::rawTerminalByte(static_cast<unsigned char>(g)));
    } else {
      cp437::appendUtf8(bytes, cp437::toUnicode[g]);
      if (r.options.textPresentation && cp437::hasEmojiForm(static_cast<unsigned char>(g)))
        cp437::appendUtf8(bytes, cp437::kTextPresentation);
    }
    std::memcpy(r.glyphBytes[g], bytes.data(), bytes.size());
    r.glyphLength[g] = static_cast<uint8_t>(bytes.size());
  }
}

}  // namespace

Rgb vgaColour(int pcColour) { return kVga[pcColour & 15]; }

int nearestPaletteColour(int pcColour) {
  Rgb want = kVga[pcColour & 15];
  int best = 16;
  for (int i = 17; i < 256; ++i)
    if (distance(paletteColour(i), want) < distance(paletteColour(best), want)) best = i;
  return best;
}

int ansiColour(int pcColour) { return kAnsiOfPc[pcColour & 7] + (pcColour & 8); }

void initRenderer(Renderer& renderer, const RenderOptions& options) {
  renderer.options = options;
  renderer.shown = Shown{};
  prepareGlyphs(renderer);
}

void invalidate(Renderer& renderer) { renderer.shown.valid = false; }

void render(Renderer& r, const Grid& wanted, std::string& out) {
  Shown& s = r.shown;
  bool all = !s.valid;
  if (all) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    s.pen = -1;
    s.row = s.column = 0;
  }
  for (int row = 1; row <= kRows; ++row) renderRow(r, wanted, row, all, out);
  moveTo(s, wanted.row, wanted.column, out);
  s.valid = true;
}

void enterSequence(std::string& out) { out += "\x1b[?7l"; }

void leaveSequence(std::string& out) {
  out += "\x1b[0m\x1b[?7h\x1b[";
  appendNumber(out, kRows);
  out += "H\r\n";
}

void tooSmallMessage(int columns, int rows, std::string& out) {
  std::string text = "Quorvalis Magazine needs a terminal of at least 80 columns and 25 rows. This one has ";
  appendNumber(text, columns < 0 ? 0 : columns);
  text += " columns and ";
  appendNumber(text, rows < 0 ? 0 : rows);
  text += " rows. Please make the window larger; Ctrl-C leaves.";
  int width = columns < 1 ? 1 : columns;
  out += "\x1b[0m\x1b[H\x1b[2J";
  int line = 1;
  std::size_t at = 0;
  while (at < text.size() && line <= (rows < 1 ? 1 : rows)) {
    std::size_t end = at + static_cast<std::size_t>(width);
    if (end < text.size()) {
      std::size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    } else {
      end = text.size();
    }
    out += "\x1b[";
    appendNumber(out, line++);
    out += 'H';
    out.append(text, at, end - at);
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
}

}  // namespace con

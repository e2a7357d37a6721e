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

// A short piece of output (one sequence) built in place, then appended whole.
struct Piece {
  char bytes[96];
  int length = 0;
  void put(char c) { bytes[length++] = c; }
  void put(const char* text, int n) {
    std::memcpy(bytes + length, text, static_cast<std::size_t>(n));
    length += n;
  }
  void number(int n) {
    if (n >= 100) put(static_cast<char>('0' + n / 100));
    if (n >= 10) put(static_cast<char>('0' + n / 10 % 10));
    put(static_cast<char>('0' + n % 10));
  }
  void appendTo(std::string& out) const { out.append(bytes, static_cast<std::size_t>(length)); }
};

int digitCount(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

int foreground(int attribute) { return attribute & 0x0F; }
int background(int attribute) { return (attribute >> 4) & 0x07; }
bool blinks(int attribute) { return (attribute & 0x80) != 0; }

// What of a cell's attribute shows: a blank shows its background alone, the
// full block its foreground and blink alone.
constexpr uint8_t kForegroundAndBlink = 0x8F, kBackground = 0x70;
uint8_t shownParts(uint8_t glyph) {
  if (glyph == 0 || glyph == ' ' || glyph == 0xFF) return kBackground;
  if (glyph == 0xDB) return kForegroundAndBlink;
  return kForegroundAndBlink | kBackground;
}

// The pen to write a cell with: the cell's colours where they show, the
// pen's own elsewhere, so that no change is sent that could not be seen.
int penFor(int pen, Cell cell) {
  if (pen < 0) return cell.attribute;
  uint8_t parts = shownParts(cell.glyph);
  return (pen & ~parts & 0xFF) | (cell.attribute & parts);
}

void colourParameters(ColourMode mode, int pcColour, bool isBackground, Piece& p) {
  switch (mode) {
    case ColourMode::Direct: {
      Rgb c = kVga[pcColour];
      p.put(isBackground ? "48;2;" : "38;2;", 5);
      p.number(c.red);
      p.put(';');
      p.number(c.green);
      p.put(';');
      p.number(c.blue);
      break;
    }
    case ColourMode::Palette256:
      p.put(isBackground ? "48;5;" : "38;5;", 5);
      p.number(nearestPaletteColour(pcColour));
      break;
    case ColourMode::Ansi16: {
      int ansi = ansiColour(pcColour);
      p.number(ansi >= 8 ? 90 + ansi - 8 : (isBackground ? 40 : 30) + ansi);
      break;
    }
    case ColourMode::AnsiBbs:  // the bright half is SGR 1, sent apart
      p.number((isBackground ? 40 : 30) + (ansiColour(pcColour) & 7));
      break;
  }
}

void putColour(const Renderer& r, Piece& p, int which, int colour, bool& first) {
  if (!first) p.put(';');
  first = false;
  p.put(r.colourCode[which][colour], r.colourLength[which][colour]);
}

bool bright(int attribute) { return (attribute & 0x08) != 0; }

void putParameter(Piece& p, char parameter, bool& first) {
  if (!first) p.put(';');
  first = false;
  p.put(parameter);
}

// The same for a BBS terminal: bright and blink are switched on by SGR 1
// and 5 and off only by SGR 0, after which every part is sent again.
void changePenForBbs(Renderer& r, int to, std::string& out) {
  Shown& s = r.shown;
  int from = s.pen;
  bool reset = from < 0 || (bright(from) && !bright(to)) || (blinks(from) && !blinks(to));
  Piece p;
  p.put("\x1b[", 2);
  bool first = true;
  if (reset) putParameter(p, '0', first);
  if (bright(to) && (reset || !bright(from))) putParameter(p, '1', first);
  if (blinks(to) && (reset || !blinks(from))) putParameter(p, '5', first);
  if (reset || (foreground(from) & 7) != (foreground(to) & 7)) putColour(r, p, 0, foreground(to), first);
  if (reset || background(from) != background(to)) putColour(r, p, 1, background(to), first);
  p.put('m');
  p.appendTo(out);
  s.pen = to;
}

// Select graphic rendition from the pen the terminal has to the one wanted;
// only the parts that change, or all of them when the pen is unknown.
void changePen(Renderer& r, int to, std::string& out) {
  Shown& s = r.shown;
  if (s.pen == to) return;
  if (r.options.colours == ColourMode::AnsiBbs) {
    changePenForBbs(r, to, out);
    return;
  }
  int from = s.pen;
  Piece p;
  p.put("\x1b[", 2);
  bool first = true;
  if (from < 0) {
    p.put('0');
    first = false;
  }
  if (from < 0 || foreground(from) != foreground(to)) putColour(r, p, 0, foreground(to), first);
  if (from < 0 || background(from) != background(to)) putColour(r, p, 1, background(to), first);
  if (from < 0 ? blinks(to) : blinks(from) != blinks(to)) {
    if (!first) p.put(';');
    if (blinks(to))
      p.put('5');
    else
      p.put("25", 2);
  }
  p.put('m');
  p.appendTo(out);
  s.pen = to;
}

// The bbs colours go with what the PC's own ANSI driver spoke: cursor
// position and the four moves, erase screen and erase to the end of the
// row, colours, save and restore. No column or erase-characters sequence,
// and autowrap is never switched off, so nothing may rely on it.
bool pcAnsiOnly(const Renderer& r) { return r.options.colours == ColourMode::AnsiBbs; }

// Cursor to a cell: within the row it stands on by column alone (for the
// PC's driver, forward or back from where it is known to stand), else by
// row and column.
void moveTo(const Renderer& r, Shown& s, int row, int column, std::string& out) {
  if (s.row == row && s.column == column) return;
  Piece p;
  p.put("\x1b[", 2);
  if (s.row == row && !pcAnsiOnly(r)) {
    p.number(column);
    p.put('G');
  } else if (s.row == row && s.column > 0) {
    p.number(column > s.column ? column - s.column : s.column - column);
    p.put(column > s.column ? 'C' : 'D');
  } else {
    p.number(row);
    if (column > 1) {
      p.put(';');
      p.number(column);
    }
    p.put('H');
  }
  p.appendTo(out);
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
    return all || !looksSame(r.shown.cells[row - 1][column - 1], wanted.cells[row - 1][column - 1]);
  }
  int nextChanged(int from) const {
    while (from <= kColumns && !changed(from)) ++from;
    return from;
  }
};

// For the PC's driver, the bottom-right cell: a glyph written there
// scrolls the screen on a terminal that wraps at once, and autowrap cannot
// be switched off. So the cell is erased in its background instead; its
// glyph is not shown, except that a full block in one of the eight dim
// colours, not blinking, is that colour's blank. It counts as drawn, so it
// is not sent again.
void eraseBottomRight(Renderer& r, Cell cell, std::string& out) {
  Shown& s = r.shown;
  Cell blank{' ', cell.attribute};
  bool dimBlock = cell.glyph == 0xDB && (cell.attribute & 0x88) == 0;
  if (dimBlock) blank.attribute = static_cast<uint8_t>((cell.attribute & 0x07) << 4);
  moveTo(r, s, kRows, kColumns, out);
  changePen(r, penFor(s.pen, blank), out);
  out += "\x1b[K";
  s.cells[kRows - 1][kColumns - 1] = cell;
}

void writeCell(Renderer& r, int row, int column, Cell cell, std::string& out) {
  Shown& s = r.shown;
  if (pcAnsiOnly(r) && row == kRows && column == kColumns) {
    eraseBottomRight(r, cell, out);
    return;
  }
  moveTo(r, s, row, column, out);
  changePen(r, penFor(s.pen, cell), out);
  out.append(r.glyphBytes[cell.glyph], r.glyphLength[cell.glyph]);
  s.cells[row - 1][column - 1] = cell;
  s.column = column < kColumns && !r.untrustedAfter[cell.glyph] ? column + 1 : 0;
  // After the last column a terminal that wraps at once stands on the next
  // row, one that defers the wrap on this one.
  if (column == kColumns && pcAnsiOnly(r)) s.row = 0;
}

// For the PC's driver, which erased only to the end of the row: blanks
// from column to the end of the row in one background, erased at once when
// more than two are to be written. Gives the column after the row, or 0
// when nothing was erased.
int eraseToRowEnd(RowPass& p, int column, std::string& out) {
  Renderer& r = p.r;
  Cell first = p.wanted.at(p.row, column);
  if (!r.options.eraseInColour || !isBlank(first.glyph)) return 0;
  int end = column;  // the last changed cell of the run
  for (int c = column + 1; c <= kColumns; ++c) {
    Cell cell = p.wanted.at(p.row, c);
    if (!isBlank(cell.glyph) || background(cell.attribute) != background(first.attribute)) return 0;
    if (p.changed(c)) end = c;
  }
  if (end - column + 1 < 3) return 0;
  Shown& s = r.shown;
  moveTo(r, s, p.row, column, out);
  changePen(r, penFor(s.pen, first), out);
  out += "\x1b[K";
  for (int k = column; k <= kColumns; ++k) s.cells[p.row - 1][k - 1] = p.wanted.at(p.row, k);
  return kColumns + 1;
}

// Blanks from column on in one background: erased at once when that is
// shorter than writing them. Gives the column after the run, or 0 when the
// run was not erased.
int eraseBlankRun(RowPass& p, int column, std::string& out) {
  Renderer& r = p.r;
  if (pcAnsiOnly(r)) return eraseToRowEnd(p, column, out);
  Cell first = p.wanted.at(p.row, column);
  if (!r.options.eraseInColour || !isBlank(first.glyph)) return 0;
  int end = column;  // the last changed cell of the run
  int c = column + 1;
  for (; c <= kColumns; ++c) {
    Cell cell = p.wanted.at(p.row, c);
    if (!isBlank(cell.glyph) || background(cell.attribute) != background(first.attribute)) break;
    if (p.changed(c)) end = c;
  }
  int count = end - column + 1;
  if (count < 4) return 0;
  bool moreAfter = p.nextChanged(c) <= kColumns;
  int cost = 3 + digitCount(count) + (moreAfter ? moveCost(end + 1) : 0);
  if (cost >= count) return 0;
  Shown& s = r.shown;
  moveTo(r, s, p.row, column, out);
  changePen(r, penFor(s.pen, first), out);
  Piece e;
  e.put("\x1b[", 2);
  e.number(count);
  e.put('X');
  e.appendTo(out);
  for (int k = column; k <= end; ++k) s.cells[p.row - 1][k - 1] = p.wanted.at(p.row, k);
  return end + 1;
}

// Unchanged cells between the cursor and the next change: written again
// when that is shorter than moving over them.
void bridgeGap(RowPass& p, int from, int to, std::string& out) {
  Renderer& r = p.r;
  Shown& s = r.shown;
  if (s.row != p.row || s.column != from || to - from > 4) return;
  int bytes = 0;
  for (int c = from; c < to; ++c) {
    Cell cell = p.wanted.at(p.row, c);
    if (penFor(s.pen, cell) != s.pen || r.untrustedAfter[cell.glyph]) return;
    bytes += r.glyphLength[cell.glyph];
  }
  if (bytes >= moveCost(to)) return;
  for (int c = from; c < to; ++c) writeCell(r, p.row, c, p.wanted.at(p.row, c), out);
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
    r.untrustedAfter[g] = r.options.charset == Charset::Utf8 && cp437::hasEmojiForm(static_cast<unsigned char>(g));
  }
}

void prepareColours(Renderer& r) {
  for (int which = 0; which < 2; ++which) {
    for (int colour = 0; colour < 16; ++colour) {
      Piece p;
      colourParameters(r.options.colours, colour, which == 1, p);
      std::memcpy(r.colourCode[which][colour], p.bytes, static_cast<std::size_t>(p.length));
      r.colourLength[which][colour] = static_cast<uint8_t>(p.length);
    }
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

int ansiColour(int pcColour) { return kAnsiPcOrder[pcColour & 7] + (pcColour & 8); }

bool looksSame(Cell a, Cell b) {
  uint8_t glyphA = a.glyph == 0 ? ' ' : a.glyph, glyphB = b.glyph == 0 ? ' ' : b.glyph;
  if (glyphA != glyphB) return false;
  return ((a.attribute ^ b.attribute) & shownParts(glyphA)) == 0;
}

void initRenderer(Renderer& renderer, const RenderOptions& options) {
  renderer.options = options;
  renderer.shown = Shown{};
  prepareGlyphs(renderer);
  prepareColours(renderer);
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
  moveTo(r, s, wanted.row, wanted.column, out);
  s.valid = true;
}

void enterSequence(std::string& out, ColourMode colours) {
  if (colours != ColourMode::AnsiBbs) out += "\x1b[?7l";
}

void leaveSequence(std::string& out, ColourMode colours) {
  Piece p;
  if (colours == ColourMode::AnsiBbs)
    p.put("\x1b[0m\x1b[", 6);
  else
    p.put("\x1b[0m\x1b[?7h\x1b[", 11);
  p.number(kRows);
  p.put("H\r\n", 3);
  p.appendTo(out);
}

void tooSmallMessage(const std::string& text, int columns, int rows, std::string& out) {
  int width = columns < 1 ? 1 : columns;
  out += "\x1b[0m\x1b[H\x1b[2J";
  int line = 1, lines = rows < 1 ? 1 : rows;
  std::size_t at = 0;
  while (at < text.size() && line <= lines) {
    // The last row stops short of the last column: a glyph there scrolls a
    // terminal that wraps at once.
    int room = line == lines && width > 1 ? width - 1 : width;
    std::size_t end = at + static_cast<std::size_t>(room);
    if (end < text.size()) {
      std::size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    } else {
      end = text.size();
    }
    out += "\x1b[" + std::to_string(line++) + "H";
    out.append(text, at, end - at);
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
}

}  // namespace con

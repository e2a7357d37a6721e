#include "console/render.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Output built in place, in a buffer with room for all that is put there.
struct Bytes {
  char* at;
  void put(char c) { *at++ = c; }
  void put(const char* text, int n) {
    std::memcpy(at, text, static_cast<std::size_t>(n));
    at += n;
  }
  void number(int n) {
    if (n >= 100) put(static_cast<char>('0' + n / 100));
    if (n >= 10) put(static_cast<char>('0' + n / 10 % 10));
    put(static_cast<char>('0' + n % 10));
  }
};

// A short piece of output (a sequence or two), then appended whole.
struct Piece {
  char bytes[96];
  Bytes out{bytes};
  Piece() = default;
  Piece(const Piece&) = delete;
  void appendTo(std::string& s) const { s.append(bytes, static_cast<std::size_t>(out.at - bytes)); }
};

int digitCount(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

int foreground(int attribute) { return attribute & 0x0F; }
int background(int attribute) { return (attribute >> 4) & 0x07; }
bool blinks(int attribute) { return (attribute & 0x80) != 0; }

// What of a cell's attribute shows: a blank shows its background alone, the
// full block its foreground and blink alone.
constexpr uint8_t kForegroundAndBlink = 0x8F, kBackground = 0x70;
constexpr uint8_t partsShownBy(int glyph) {
  if (glyph == 0 || glyph == ' ' || glyph == 0xFF) return kBackground;
  if (glyph == 0xDB) return kForegroundAndBlink;
  return kForegroundAndBlink | kBackground;
}
// Looked up for every cell a row pass writes.
struct ShownPartsTable {
  uint8_t parts[256] = {};
  constexpr ShownPartsTable() {
    for (int g = 0; g < 256; ++g) parts[g] = partsShownBy(g);
  }
};
constexpr ShownPartsTable kShownParts;
uint8_t shownParts(uint8_t glyph) { return kShownParts.parts[glyph]; }

// The pen to write a cell with: the cell's colours where they show, the
// pen's own elsewhere, so that no change is sent that could not be seen.
int penFor(int pen, Cell cell) {
  if (pen < 0) return cell.attribute;
  uint8_t parts = shownParts(cell.glyph);
  return (pen & ~parts & 0xFF) | (cell.attribute & parts);
}

void colourParameters(ColourMode mode, int pcColour, bool isBackground, Bytes& p) {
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
    case ColourMode::Ansi16:
    case ColourMode::VgaPalette: {
      int ansi = ansiColour(pcColour);
      p.number(ansi >= 8 ? 90 + ansi - 8 : (isBackground ? 40 : 30) + ansi);
      break;
    }
    case ColourMode::AnsiBbs:  // the bright half is SGR 1, sent apart
      p.number((isBackground ? 40 : 30) + (ansiColour(pcColour) & 7));
      break;
  }
}

void putColour(const Renderer& r, Bytes& p, int which, int colour, bool& first) {
  if (!first) p.put(';');
  first = false;
  p.put(r.colourCode[which][colour], r.colourLength[which][colour]);
}

bool bright(int attribute) { return (attribute & 0x08) != 0; }

void putParameter(Bytes& p, char parameter, bool& first) {
  if (!first) p.put(';');
  first = false;
  p.put(parameter);
}

// The same for a BBS terminal: bright and blink are switched on by SGR 1
// and 5 and off only by SGR 0, after which every part is sent again.
void changePenForBbs(Renderer& r, int to, Bytes& p) {
  Shown& s = r.shown;
  int from = s.pen;
  bool reset = from < 0 || (bright(from) && !bright(to)) || (blinks(from) && !blinks(to));
  p.put("\x1b[", 2);
  bool first = true;
  if (reset) putParameter(p, '0', first);
  if (bright(to) && (reset || !bright(from))) putParameter(p, '1', first);
  if (blinks(to) && (reset || !blinks(from))) putParameter(p, '5', first);
  if (reset || (foreground(from) & 7) != (foreground(to) & 7)) putColour(r, p, 0, foreground(to), first);
  if (reset || background(from) != background(to)) putColour(r, p, 1, background(to), first);
  p.put('m');
  s.pen = to;
}

// Select graphic rendition from the pen the terminal has to the one wanted;
// only the parts that change, or all of them when the pen is unknown.
void changePen(Renderer& r, int to, Bytes& p) {
  Shown& s = r.shown;
  if (s.pen == to) return;
  if (r.options.colours == ColourMode::AnsiBbs) {
    changePenForBbs(r, to, p);
    return;
  }
  int from = s.pen;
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
void moveTo(const Renderer& r, Shown& s, int row, int column, Bytes& p) {
  if (s.row == row && s.column == column) return;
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
  s.row = row;
  s.column = column;
}

int moveCost(int column) { return 3 + digitCount(column); }

bool isBlank(uint8_t glyph) { return glyph == ' ' || glyph == 0; }

// Which cells of a row look different from what the terminal shows (see
// looksSame), all 80 in one pass: 1 where they do.
void markChanged(const Cell* shown, const Cell* wanted, uint8_t* changed) {
#if defined(__SSE2__)
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, glyph) == 0, "a cell is its glyph, then its attribute");
  static_assert(kColumns % 8 == 0, "a row is whole blocks of eight cells");
  // Each cell a 16-bit lane: the glyph in the low byte, the attribute in the high.
  const __m128i glyphBytes = _mm_set1_epi16(0x00FF), space = _mm_set1_epi16(' ');
  const __m128i noBreakSpace = _mm_set1_epi16(0xFF), fullBlock = _mm_set1_epi16(0xDB), zero = _mm_setzero_si128();
  const __m128i blankParts = _mm_set1_epi16(kBackground << 8);
  const __m128i blockParts = _mm_set1_epi16(static_cast<short>(kForegroundAndBlink << 8));
  const __m128i allParts = _mm_set1_epi16(static_cast<short>(0xFF00));
  for (int c = 0; c < kColumns; c += 8) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shown + c));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wanted + c));
    __m128i glyphA = _mm_and_si128(a, glyphBytes), glyphB = _mm_and_si128(b, glyphBytes);
    glyphA = _mm_or_si128(glyphA, _mm_and_si128(_mm_cmpeq_epi16(glyphA, zero), space));  // 0 is a blank
    glyphB = _mm_or_si128(glyphB, _mm_and_si128(_mm_cmpeq_epi16(glyphB, zero), space));
    __m128i blank = _mm_or_si128(_mm_cmpeq_epi16(glyphA, space), _mm_cmpeq_epi16(glyphA, noBreakSpace));
    __m128i block = _mm_cmpeq_epi16(glyphA, fullBlock);
    __m128i parts = _mm_or_si128(_mm_or_si128(_mm_and_si128(blank, blankParts), _mm_and_si128(block, blockParts)),
                                 _mm_andnot_si128(_mm_or_si128(blank, block), allParts));
    __m128i sameColours = _mm_cmpeq_epi16(_mm_and_si128(_mm_xor_si128(a, b), parts), zero);
    __m128i same = _mm_and_si128(_mm_cmpeq_epi16(glyphA, glyphB), sameColours);
    __m128i differs = _mm_andnot_si128(same, _mm_set1_epi16(1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(changed + c), _mm_packs_epi16(differs, differs));
  }
#else
  for (int c = 0; c < kColumns; ++c) changed[c] = !(shown[c] == wanted[c]) && !looksSame(shown[c], wanted[c]);
#endif
}

// The index of the first and of the last byte that is not zero, in memory
// order (of bytes not all zero).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte in memory is the lowest");
int firstSetByte(uint64_t bytes) { return __builtin_ctzll(bytes) / 8; }
int lastSetByte(uint64_t bytes) { return 7 - __builtin_clzll(bytes) / 8; }

struct RowPass {
  Renderer& r;
  const Grid& wanted;
  int row;
  // Marked once at the start of the row: the pass asks only about cells
  // beyond those it has written, which are still as they were.
  uint8_t changedCells[kColumns];

  RowPass(Renderer& renderer, const Grid& want, int r0, bool all) : r(renderer), wanted(want), row(r0) {
    if (all)
      std::memset(changedCells, 1, sizeof changedCells);
    else
      markChanged(r.shown.cells[row - 1], wanted.cells[row - 1], changedCells);
  }
  bool changed(int column) const { return changedCells[column - 1] != 0; }
  // The last changed cell of from + 1 to to, or from when none is; eight
  // marks at a time, then one by one.
  int lastChanged(int from, int to) const {
    for (; to - 8 >= from; to -= 8) {
      uint64_t marks;
      std::memcpy(&marks, changedCells + to - 8, sizeof marks);
      if (marks != 0) return to - 7 + lastSetByte(marks);
    }
    while (to > from && !changed(to)) --to;
    return to;
  }
  // Eight marks at a time; the row's last eight, read whole, the ones
  // before from shifted out.
  int nextChanged(int from) const {
    for (; from + 7 <= kColumns; from += 8) {
      uint64_t marks;
      std::memcpy(&marks, changedCells + from - 1, sizeof marks);
      if (marks != 0) return from + firstSetByte(marks);
    }
    if (from > kColumns) return from;
    uint64_t last;
    std::memcpy(&last, changedCells + kColumns - 8, sizeof last);
    last >>= 8 * (from - (kColumns - 7));
    return last != 0 ? from + firstSetByte(last) : kColumns + 1;
  }
};

// For the PC's driver, the bottom-right cell: a glyph written there
// scrolls the screen on a terminal that wraps at once, and autowrap cannot
// be switched off. So the cell is erased in its background instead; its
// glyph is not shown, except that a full block in one of the eight dim
// colours, not blinking, is that colour's blank. It counts as drawn, so it
// is not sent again.
void eraseBottomRight(Renderer& r, Cell cell, Bytes& out) {
  Shown& s = r.shown;
  Cell blank{' ', cell.attribute};
  bool dimBlock = cell.glyph == 0xDB && (cell.attribute & 0x88) == 0;
  if (dimBlock) blank.attribute = static_cast<uint8_t>((cell.attribute & 0x07) << 4);
  moveTo(r, s, kRows, kColumns, out);
  changePen(r, penFor(s.pen, blank), out);
  out.put("\x1b[K", 3);
  s.cells[kRows - 1][kColumns - 1] = cell;
}

void writeCell(Renderer& r, int row, int column, Cell cell, Bytes& out) {
  Shown& s = r.shown;
  if (pcAnsiOnly(r) && row == kRows && column == kColumns) {
    eraseBottomRight(r, cell, out);
    return;
  }
  moveTo(r, s, row, column, out);
  changePen(r, penFor(s.pen, cell), out);
  std::memcpy(out.at, r.glyphBytes[cell.glyph], sizeof r.glyphBytes[0]);
  out.at += r.glyphLength[cell.glyph];
  s.cells[row - 1][column - 1] = cell;
  s.column = column < kColumns && !r.untrustedAfter[cell.glyph] ? column + 1 : 0;
  // After the last column a terminal that wraps at once stands on the next
  // row, one that defers the wrap on this one.
  if (column == kColumns && pcAnsiOnly(r)) s.row = 0;
}

// Blanks from column on in one background that are erased at once rather
// than written: the last cell to erase, or 0 when they are written. For
// the PC's driver, which erased only to the end of the row, the blanks must
// reach it and more than two be changed; otherwise the erase must be
// shorter than writing them.
int erasableBlanks(const RowPass& p, int column) {
  const Renderer& r = p.r;
  const Cell* wanted = p.wanted.cells[p.row - 1];
  Cell first = wanted[column - 1];
  if (!r.options.eraseInColour || !isBlank(first.glyph)) return 0;
  // A blank (0 or space) in the first one's background: glyph and
  // background bits as they are in the first. Four cells at a time, then
  // one by one.
  constexpr uint64_t kLanes = 0x0001000100010001;
  uint16_t pattern = static_cast<uint16_t>((first.attribute & kBackground) << 8), bits = (kBackground << 8) | 0xDF;
  int c = column + 1;
  for (; c + 3 <= kColumns; c += 4) {
    uint64_t cells;
    std::memcpy(&cells, &wanted[c - 1], sizeof cells);
    uint64_t differ = (cells ^ (pattern * kLanes)) & (bits * kLanes);
    if (differ != 0) {
      c += firstSetByte(differ) / 2;
      break;
    }
  }
  if (c + 3 > kColumns) {
    for (; c <= kColumns; ++c) {
      uint16_t cell;
      std::memcpy(&cell, &wanted[c - 1], sizeof cell);
      if (((cell ^ pattern) & bits) != 0) break;
    }
  }
  int end = p.lastChanged(column, c - 1);  // the last changed cell of the run
  if (pcAnsiOnly(r)) return c > kColumns && end - column + 1 >= 3 ? kColumns : 0;
  int count = end - column + 1;
  if (count < 4) return 0;
  bool moreAfter = p.nextChanged(c) <= kColumns;
  int cost = 3 + digitCount(count) + (moreAfter ? moveCost(end + 1) : 0);
  return cost < count ? end : 0;
}

// The blanks from column on erased, when that is what they take (see
// erasableBlanks): to the end of the row for the PC's driver, else by
// count. Gives the column after them, or 0 when nothing was erased.
int eraseBlankRun(RowPass& p, int column, Bytes& out) {
  int end = erasableBlanks(p, column);
  if (end == 0) return 0;
  Renderer& r = p.r;
  Shown& s = r.shown;
  moveTo(r, s, p.row, column, out);
  changePen(r, penFor(s.pen, p.wanted.at(p.row, column)), out);
  if (pcAnsiOnly(r)) {
    out.put("\x1b[K", 3);
  } else {
    out.put("\x1b[", 2);
    out.number(end - column + 1);
    out.put('X');
  }
  std::memcpy(&s.cells[p.row - 1][column - 1], &p.wanted.cells[p.row - 1][column - 1],
              sizeof(Cell) * static_cast<std::size_t>(end - column + 1));
  return end + 1;
}

// Unchanged cells from the cursor up to the next change: written again
// when that is shorter than moving over them, which needs the cursor
// there, the pen to suit them all and none drawn wider.
bool gapBridges(const RowPass& p, int from, int to) {
  const Renderer& r = p.r;
  const Shown& s = r.shown;
  if (s.row != p.row || s.column != from || to - from > 4) return false;
  const Cell* wanted = p.wanted.cells[p.row - 1];
  int bytes = 0;
  for (int c = from; c < to; ++c) {
    Cell cell = wanted[c - 1];
    if (penFor(s.pen, cell) != s.pen || r.untrustedAfter[cell.glyph]) return false;
    bytes += r.glyphLength[cell.glyph];
  }
  return bytes < moveCost(to);
}

// The gap's glyphs alone: the cursor stands there and the pen suits (and
// the gap ends before the last column).
void putGap(RowPass& p, int from, int to, Bytes& out) {
  Renderer& r = p.r;
  Shown& s = r.shown;
  const Cell* wanted = p.wanted.cells[p.row - 1];
  for (int c = from; c < to; ++c) {
    std::memcpy(out.at, r.glyphBytes[wanted[c - 1].glyph], sizeof r.glyphBytes[0]);
    out.at += r.glyphLength[wanted[c - 1].glyph];
  }
  std::memcpy(&s.cells[p.row - 1][from - 1], &wanted[from - 1], sizeof(Cell) * static_cast<std::size_t>(to - from));
  s.column = to;
}

// For the eight cells of a block, which are changed (bit i for the i-th):
// the unchanged ones whose gap of unchanged cells ends at a changed one in
// the block and is at most three long. Such a gap of plain glyphs is always
// bridged (see gapBridges: three bytes, and a move takes four or more).
struct ShortGapTable {
  uint8_t bridged[256] = {};
  constexpr ShortGapTable() {
    for (int changed = 0; changed < 256; ++changed) {
      for (int i = 0; i < 8; ++i) {
        if (changed & (1 << i)) continue;
        int start = i, end = i;
        while (start > 0 && !(changed & (1 << (start - 1)))) --start;
        while (end < 8 && !(changed & (1 << end))) ++end;
        if (start > 0 && end < 8 && end - start <= 3)
          bridged[changed] = static_cast<uint8_t>(bridged[changed] | (1 << i));
      }
    }
  }
};
constexpr ShortGapTable kShortGaps;

// Of the eight cells from column on (not the row's last eight; the first of
// them changed), the first ones that a run writes as they are: printable
// ASCII in the pen's colours where they show, each changed and no blank
// followed by another (which might be erased), or unchanged in a short gap
// that is bridged. Their glyphs are put at once (eight bytes, of which as
// many count as there are such cells); gives how many.
int putPlainGlyphs(const Cell* wanted, const uint8_t* changed, int column, int pen, char* at) {
#if defined(__SSE2__)
  const __m128i glyphBytes = _mm_set1_epi16(0x00FF), space = _mm_set1_epi16(' '), zero = _mm_setzero_si128();
  __m128i marks = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(changed + column - 1)), zero);
  __m128i isChanged = _mm_cmpgt_epi16(marks, zero);
  int changedBits = _mm_movemask_epi8(_mm_packs_epi16(isChanged, zero));
  int bridgedBits = kShortGaps.bridged[changedBits];
  // The bridged gaps' cells as lanes: each bit to its own lane.
  const __m128i laneBits = _mm_set_epi16(128, 64, 32, 16, 8, 4, 2, 1);
  __m128i inGap = _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16(static_cast<short>(bridgedBits)), laneBits), laneBits);
  __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wanted + column - 1));
  __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wanted + column));
  __m128i glyphs = _mm_and_si128(cells, glyphBytes);
  __m128i printable = _mm_and_si128(_mm_cmpgt_epi16(glyphs, _mm_set1_epi16(' ' - 1)),
                                    _mm_cmpgt_epi16(_mm_set1_epi16('~' + 1), glyphs));
  __m128i blank = _mm_cmpeq_epi16(glyphs, space);
  // A space shows its background alone, the rest all of the pen.
  __m128i parts = _mm_or_si128(_mm_and_si128(blank, _mm_set1_epi16(kBackground << 8)),
                               _mm_andnot_si128(blank, _mm_set1_epi16(static_cast<short>(0xFF00))));
  __m128i penBits = _mm_set1_epi16(static_cast<short>(pen << 8));
  __m128i penSuits = _mm_cmpeq_epi16(_mm_and_si128(_mm_xor_si128(cells, penBits), parts), zero);
  __m128i nextGlyphs = _mm_and_si128(next, glyphBytes);
  __m128i nextBlank = _mm_or_si128(_mm_cmpeq_epi16(nextGlyphs, space), _mm_cmpeq_epi16(nextGlyphs, zero));
  __m128i written = _mm_or_si128(_mm_andnot_si128(_mm_and_si128(blank, nextBlank), isChanged), inGap);
  __m128i good = _mm_and_si128(_mm_and_si128(printable, penSuits), written);
  unsigned bad = ~static_cast<unsigned>(_mm_movemask_epi8(good)) & 0xFFFF;
  int count = __builtin_ctz(bad | 0x10000) / 2;  // 8 when all are
  _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(glyphs, glyphs));
  return count;
#else
  (void)wanted, (void)changed, (void)column, (void)pen, (void)at;
  return 0;
#endif
}

// The cell at column, then every changed cell after it that the cursor
// already stands on and the pen already suits, the run of one pen: their
// glyphs go out together, and with them the short gaps of unchanged cells
// that are bridged (see gapBridges). A blank that is to be erased, and for
// the PC's driver the bottom-right cell, end the run. Gives the column
// after it.
int writeRun(RowPass& p, int column, Bytes& out) {
  Renderer& r = p.r;
  Shown& s = r.shown;
  const Cell* wanted = p.wanted.cells[p.row - 1];
  writeCell(r, p.row, column, wanted[column - 1], out);
  const int pen = s.pen;
  const int last = pcAnsiOnly(r) && p.row == kRows ? kColumns - 1 : kColumns;
  const uint8_t* changed = p.changedCells;
  int c = column + 1;
  while (c <= last && s.column == c) {
    if (!changed[c - 1]) {
      int next = p.nextChanged(c);
      if (next > last || !gapBridges(p, c, next)) break;
      putGap(p, c, next, out);
      c = next;
    }
    // Locals only in here: what is written through a char pointer could
    // be anything, so nothing else is read twice.
    char* at = out.at;
    int from = c;
    bool trusted = true;
    for (; c <= last && trusted && changed[c - 1]; ++c) {
      if (r.asciiAsIs && c + 8 <= kColumns) {
        int plain = putPlainGlyphs(wanted, changed, c, pen, at);
        if (plain > 0) {
          at += plain, c += plain - 1;
          continue;
        }
      }
      Cell cell = wanted[c - 1];
      if (((cell.attribute ^ pen) & kShownParts.parts[cell.glyph]) != 0) break;
      // A lone blank is written, never erased: only a row of them may be.
      if (isBlank(cell.glyph) && c < kColumns && isBlank(wanted[c].glyph) && erasableBlanks(p, c)) break;
      std::memcpy(at, r.glyphBytes[cell.glyph], sizeof r.glyphBytes[0]);
      at += r.glyphLength[cell.glyph];
      trusted = !r.untrustedAfter[cell.glyph];
    }
    out.at = at;
    if (c == from) break;  // the cell there needs another pen, or an erase
    std::memcpy(&s.cells[p.row - 1][from - 1], &wanted[from - 1], sizeof(Cell) * static_cast<std::size_t>(c - from));
    int end = c - 1;
    s.column = end < kColumns && trusted ? end + 1 : 0;
    // After the last column a terminal that wraps at once stands on the
    // next row, one that defers the wrap on this one.
    if (end == kColumns && pcAnsiOnly(r)) s.row = 0;
  }
  return c;
}

// The most a row pass sends for one cell: a move, a whole change of pen,
// and a glyph with its selector (or an erase).
constexpr int kMostBytesPerCell = 64;

// A row whose cells are all as shown sends nothing: one compare of the
// row, before any cell is looked at. The row's bytes are built in place,
// then appended to the frame at once.
void renderRow(Renderer& r, const Grid& wanted, int row, bool all, std::string& frame) {
  if (!all && std::memcmp(r.shown.cells[row - 1], wanted.cells[row - 1], sizeof wanted.cells[0]) == 0) return;
  RowPass p(r, wanted, row, all);
  char buffer[kColumns * kMostBytesPerCell + sizeof r.glyphBytes[0]];
  Bytes out{buffer};
  int column = p.nextChanged(1);
  while (column <= kColumns) {
    int after = eraseBlankRun(p, column, out);
    if (after == 0) after = writeRun(p, column, out);
    int next = p.nextChanged(after);
    if (next > kColumns) break;
    if (next > after && gapBridges(p, after, next)) putGap(p, after, next, out);
    column = next;
  }
  frame.append(buffer, static_cast<std::size_t>(out.at - buffer));
}

// Each glyph's bytes, the rest of its eight zero: a run copies all eight.
void prepareGlyphs(Renderer& r) {
  std::memset(r.glyphBytes, 0, sizeof r.glyphBytes);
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
  r.asciiAsIs = true;
  for (int g = ' '; g <= '~'; ++g)
    r.asciiAsIs = r.asciiAsIs && r.glyphLength[g] == 1 && r.glyphBytes[g][0] == g && !r.untrustedAfter[g];
}

void prepareColours(Renderer& r) {
  for (int which = 0; which < 2; ++which) {
    for (int colour = 0; colour < 16; ++colour) {
      char bytes[32];
      Bytes p{bytes};
      colourParameters(r.options.colours, colour, which == 1, p);
      std::memcpy(r.colourCode[which][colour], bytes, static_cast<std::size_t>(p.at - bytes));
      r.colourLength[which][colour] = static_cast<uint8_t>(p.at - bytes);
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
  Piece cursor;
  moveTo(r, s, wanted.row, wanted.column, cursor.out);
  cursor.appendTo(out);
  s.valid = true;
}

void enterSequence(std::string& out, ColourMode colours) {
  if (colours != ColourMode::AnsiBbs) out += "\x1b[?7l";
  if (colours != ColourMode::VgaPalette) return;
  static const char hex[] = "0123456789abcdef";
  for (int ansi = 0; ansi < 16; ++ansi) {
    // The ANSI number shows the PC colour the renderer draws with it.
    Rgb c = kVga[kAnsiPcOrder[ansi & 7] | (ansi & 8)];
    char colour[] = {'r', 'g', 'b', ':', hex[c.red >> 4], hex[c.red & 15], '/', hex[c.green >> 4], hex[c.green & 15],
                     '/', hex[c.blue >> 4], hex[c.blue & 15], '\0'};
    out += "\x1b]4;" + std::to_string(ansi) + ";" + colour + "\x1b\\";
  }
}

void leaveSequence(std::string& out, ColourMode colours) {
  Piece piece;
  Bytes& p = piece.out;
  if (colours == ColourMode::AnsiBbs)
    p.put("\x1b[0m\x1b[", 6);
  else if (colours == ColourMode::VgaPalette)
    p.put("\x1b[0m\x1b[?7h\x1b]104\x1b\\\x1b[", 18);
  else
    p.put("\x1b[0m\x1b[?7h\x1b[", 11);
  p.number(kRows);
  p.put("H\r\n", 3);
  piece.appendTo(out);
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

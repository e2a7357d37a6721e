#include "console/ansi.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace con {
namespace {

constexpr unsigned char kEsc = 27;

using A = SequenceAction;

void lineDown(Grid& g) {
  if (g.row < kRows)
    ++g.row;
  else
    scrollRect(g, kScreenLeft, kScreenTop, kScreenRight, kScreenBottom, g.attribute);
}

// The bytes that are no glyph: ESC begins a sequence, 13 and 10 move the
// cursor. Every other byte is drawn.
bool endsGlyphs(unsigned char byte) { return byte == kEsc || byte == '\r' || byte == '\n'; }

#if defined(__SSE2__)
// Cells for the first count (fewer than 16) of the sixteen glyphs loaded:
// the sixteen cells there read, the first count of them replaced and all
// written back, the rest as they were: two wide stores, with no branch on
// how many (which differs from run to run).
void blendGlyphs(Cell* cell, __m128i glyphs, __m128i colours, std::size_t count) {
  const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m128i take = _mm_cmplt_epi8(lanes, _mm_set1_epi8(static_cast<char>(count)));
  __m128i takeLow = _mm_unpacklo_epi8(take, take), takeHigh = _mm_unpackhi_epi8(take, take);
  __m128i* low = reinterpret_cast<__m128i*>(cell);
  __m128i* high = reinterpret_cast<__m128i*>(cell + 8);
  __m128i wasLow = _mm_loadu_si128(low), wasHigh = _mm_loadu_si128(high);
  _mm_storeu_si128(low, _mm_or_si128(_mm_and_si128(takeLow, _mm_unpacklo_epi8(glyphs, colours)),
                                     _mm_andnot_si128(takeLow, wasLow)));
  _mm_storeu_si128(high, _mm_or_si128(_mm_and_si128(takeHigh, _mm_unpackhi_epi8(glyphs, colours)),
                                      _mm_andnot_si128(takeHigh, wasHigh)));
}
#endif

// Cells for the glyphs from bytes[at] up to the first byte that is no
// glyph, at most up to end (length ends the bytes, room the grid's cells
// from the first); gives where they stopped. Sixteen at a time where the
// processor has the instructions for it: art is mostly long runs.
std::size_t storeGlyphs(Cell* cell, std::size_t room, uint8_t attribute, const unsigned char* bytes, std::size_t at,
                        std::size_t end, std::size_t length) {
  std::size_t k = at;
#if defined(__SSE2__)
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, glyph) == 0, "a cell is its glyph, then its attribute");
  const __m128i esc = _mm_set1_epi8(kEsc), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const __m128i colours = _mm_set1_epi8(static_cast<char>(attribute));
  for (; k + 16 <= length && room >= 16; room -= 16) {
    __m128i glyphs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
    __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(glyphs, esc), _mm_cmpeq_epi8(glyphs, cr)),
                                 _mm_cmpeq_epi8(glyphs, lf));
    int mask = _mm_movemask_epi8(stops);
    std::size_t count = mask != 0 ? static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) : 16;
    if (count > end - k) count = end - k;
    if (count < 16) {
      blendGlyphs(cell, glyphs, colours, count);
      return k + count;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell), _mm_unpacklo_epi8(glyphs, colours));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 8), _mm_unpackhi_epi8(glyphs, colours));
    k += 16, cell += 16;
  }
#else
  (void)length;
#endif
  for (; k < end && !endsGlyphs(bytes[k]); ++k) *cell++ = Cell{bytes[k], attribute};
  return k;
}

// Glyphs from bytes[at] on, as many as stand together on the cursor's row,
// drawn in one pass (the common case of art); returns the index after them.
std::size_t putGlyphRun(Grid& g, const unsigned char* bytes, std::size_t at, std::size_t length) {
  std::size_t room = static_cast<std::size_t>(kColumns - g.column + 1);
  std::size_t cellsLeft = static_cast<std::size_t>((kRows - g.row) * kColumns) + room;
  std::size_t end =
      storeGlyphs(&g.at(g.row, g.column), cellsLeft, g.attribute, bytes, at, std::min(length, at + room), length);
  g.column += static_cast<int>(end - at);
  if (g.column > kColumns) {
    g.column = 1;
    lineDown(g);
  }
  return end;
}

// A parameter, or the fallback when it is missing or (for counts) zero.
int parameter(const AnsiParser& p, int index, int fallback) {
  if (index >= p.count || p.parameters[index] <= 0) return fallback;
  return p.parameters[index];
}

void cursorUp(Grid& g, const AnsiParser& p) { g.row = std::max(1, g.row - parameter(p, 0, 1)); }
void cursorRight(Grid& g, const AnsiParser& p) { g.column = std::min(kColumns, g.column + parameter(p, 0, 1)); }
void cursorLeft(Grid& g, const AnsiParser& p) { g.column = std::max(1, g.column - parameter(p, 0, 1)); }

void cursorPosition(Grid& g, const AnsiParser& p) {
  g.row = std::min(kRows, parameter(p, 0, 1));
  g.column = std::min(kColumns, parameter(p, 1, 1));
}

void eraseDisplay(Grid& g, const AnsiParser& p) {
  if (p.count != 1 || p.parameters[0] != 2) return;  // only the whole-screen clear exists
  fillRect(g, kScreenLeft, kScreenTop, kScreenRight, kScreenBottom, g.attribute);
  g.row = 1, g.column = 1;
}

void savePosition(Grid& g, const AnsiParser&) { g.savedRow = g.row, g.savedColumn = g.column; }
void restorePosition(Grid& g, const AnsiParser&) { g.row = g.savedRow, g.column = g.savedColumn; }

// What each value of a colour sequence does to the attribute: the bits it
// keeps, then the bits it sets. 0 (and an empty value) is white on black;
// 1 bright, 5 blink; 30 to 37 and 39 the foreground, 40 to 47 the
// background; any other value nothing.
struct AttributeTable {
  static constexpr int kValues = 48;
  static constexpr int kNothing = kValues;  // an entry that changes nothing
  uint8_t keep[kValues + 1] = {};
  uint8_t set[kValues + 1] = {};
  constexpr AttributeTable() {
    for (int v = 0; v <= kValues; ++v) keep[v] = 0xFF;
    keep[0] = 0, set[0] = kLightGrayOnBlack;
    set[1] = 0x08;
    set[5] = 0x80;
    for (int c = 0; c < 8; ++c) {
      keep[30 + c] = 0xF8, set[30 + c] = kAnsiPcOrder[c];
      keep[40 + c] = 0x8F, set[40 + c] = static_cast<uint8_t>(kAnsiPcOrder[c] << 4);
    }
    keep[39] = 0xF8, set[39] = kLightGray;
  }
};
constexpr AttributeTable kAttributes;

// One value applied: a value below 0 (none) is 0, one past the table does
// nothing; chosen, not branched on.
uint8_t applied(uint8_t a, int value) {
  int index = value < 0 ? 0 : value;
  index = index < AttributeTable::kValues ? index : AttributeTable::kNothing;
  return static_cast<uint8_t>((a & kAttributes.keep[index]) | kAttributes.set[index]);
}

void selectRendition(Grid& g, const AnsiParser& p) {
  uint8_t a = g.attribute;
  for (int i = 0; i < p.count; ++i) a = applied(a, p.parameters[i]);
  g.attribute = a;
}

using Handler = void (*)(Grid&, const AnsiParser&);

struct FinalTable {
  Handler handlers[128] = {};
  constexpr FinalTable() {
    set('A', cursorUp);
    set('C', cursorRight);
    set('D', cursorLeft);
    set('H', cursorPosition);
    set('J', eraseDisplay);
    set('m', selectRendition);
    set('s', savePosition);
    set('u', restorePosition);
  }
  constexpr void set(char final, Handler handler) { handlers[static_cast<unsigned char>(final)] = handler; }
};
constexpr FinalTable kFinals;

void keepParameter(AnsiParser& p) {
  if (p.count < AnsiParser::kMaxParameters)
    p.parameters[p.count++] = p.reader.parameter.value;
  else
    p.ignored = true;
}

// A sequence has ended with its final byte: it acts. A two-byte escape, or
// one with a private or intermediate byte, has no effect; nor has a
// sequence of too many parameters.
void completeSequence(Grid& g, AnsiParser& p) {
  if (!p.reader.parameters || p.reader.unusual) return;
  keepParameter(p);
  if (p.ignored) return;
  if (p.reader.final == 'm') {  // most sequences: called directly, not through the table
    selectRendition(g, p);
    return;
  }
  Handler handler = kFinals.handlers[p.reader.final];
  if (handler) handler(g, p);
}

// The bytes of a sequence from bytes[i] on (its ESC, or what remains of
// one begun in an earlier piece), up to its end or the end of the bytes;
// gives the index after it. A byte that breaks the sequence is not taken:
// it stands alone, outside.
std::size_t readSequence(Grid& g, AnsiParser& p, const unsigned char* bytes, std::size_t i, std::size_t length) {
  if (p.reader.state == SequenceReader::Ground) p.count = 0, p.ignored = false;  // an ESC: a new one
  SequenceValues values{p.parameters, AnsiParser::kMaxParameters, p.count};
  std::size_t taken = 0;
  SequenceStep step = readSequenceBytes(p.reader, bytes + i, length - i, taken, &values);
  p.count = std::min(values.count, static_cast<int>(AnsiParser::kMaxParameters));
  if (values.count > AnsiParser::kMaxParameters) p.ignored = true;
  if (step == SequenceStep::Complete) completeSequence(g, p);
  return i + taken;
}

}  // namespace

// By kind of byte: digit, separator, private, intermediate, [, letter, other
// final, other.
const SequenceGrammar kDriverGrammar = {
    {A::Complete, A::Complete, A::Complete, A::Skip, A::Enter, A::Complete, A::Complete, A::Break},
    {A::Digit, A::Separator, A::Skip, A::Skip, A::Complete, A::Complete, A::Complete, A::Break},
};

void streamWrite(Grid& g, AnsiParser& p, const unsigned char* bytes, std::size_t length) {
  std::size_t i = p.reader.state == SequenceReader::Ground ? 0 : readSequence(g, p, bytes, 0, length);
  while (i < length) {
    unsigned char byte = bytes[i];
    if (byte == kEsc) {
      i = readSequence(g, p, bytes, i, length);
    } else if (byte == '\r') {
      g.column = 1;
      ++i;
    } else if (byte == '\n') {
      lineDown(g);
      ++i;
    } else {
      i = putGlyphRun(g, bytes, i, length);
    }
  }
}

}  // namespace con

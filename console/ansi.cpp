#include "console/ansi.h"

#include <algorithm>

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

// Glyphs from bytes[at] on, as many as stand together on the cursor's row,
// drawn in one pass (the common case of art); returns the index after them.
std::size_t putGlyphRun(Grid& g, const unsigned char* bytes, std::size_t at, std::size_t length) {
  std::size_t room = static_cast<std::size_t>(kColumns - g.column + 1);
  std::size_t end = at;
  while (end < length && end - at < room && bytes[end] != kEsc && bytes[end] != '\r' && bytes[end] != '\n') ++end;
  Cell* cell = &g.at(g.row, g.column);
  for (std::size_t k = at; k < end; ++k) *cell++ = Cell{bytes[k], g.attribute};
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

void applyAttribute(uint8_t& a, int value) {
  if (value <= 0)
    a = kLightGrayOnBlack;
  else if (value == 1)
    a |= 0x08;
  else if (value == 5)
    a |= 0x80;
  else if (value >= 30 && value <= 37)
    a = static_cast<uint8_t>((a & 0xF8) | kAnsiPcOrder[value - 30]);
  else if (value == 39)
    a = static_cast<uint8_t>((a & 0xF8) | kLightGray);
  else if (value >= 40 && value <= 47)
    a = static_cast<uint8_t>((a & 0x8F) | (kAnsiPcOrder[value - 40] << 4));
}

void selectRendition(Grid& g, const AnsiParser& p) {
  for (int i = 0; i < p.count; ++i) applyAttribute(g.attribute, p.parameters[i]);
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

// The sequence reader's step for one byte; false when the byte is outside
// any sequence and stands alone.
bool sequenceByte(Grid& g, AnsiParser& p, unsigned char byte) {
  SequenceStep step = readSequenceByte(p.reader, byte);
  if (step == SequenceStep::Broken) step = readSequenceByte(p.reader, byte);  // it ends; the byte begins anew
  if (step == SequenceStep::Inside && p.reader.length == 1) p.count = 0, p.ignored = false;  // an ESC: a new one
  switch (step) {
    case SequenceStep::Outside: return false;
    case SequenceStep::Inside: return true;
    case SequenceStep::Parameter: keepParameter(p); return true;
    case SequenceStep::Complete: break;
    case SequenceStep::Broken: return false;
  }
  // A two-byte escape, or one with a private or intermediate byte, has no
  // effect; nor has a sequence of too many parameters.
  if (!p.reader.parameters || p.reader.unusual) return true;
  keepParameter(p);
  Handler handler = kFinals.handlers[p.reader.final];
  if (handler && !p.ignored) handler(g, p);
  return true;
}

}  // namespace

// By kind of byte: digit, separator, private, intermediate, [, letter, other
// final, other.
const SequenceGrammar kDriverGrammar = {
    {A::Complete, A::Complete, A::Complete, A::Skip, A::Enter, A::Complete, A::Complete, A::Break},
    {A::Digit, A::Separator, A::Skip, A::Skip, A::Complete, A::Complete, A::Complete, A::Break},
};

void streamWrite(Grid& g, AnsiParser& p, const unsigned char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char byte = bytes[i];
    bool outside = p.reader.state == SequenceReader::Ground && byte != kEsc;  // most bytes: no call
    if (!outside && sequenceByte(g, p, byte)) continue;
    if (byte == '\r') {
      g.column = 1;
    } else if (byte == '\n') {
      lineDown(g);
    } else {
      i = putGlyphRun(g, bytes, i, length) - 1;
    }
  }
}

}  // namespace con

#include "console/ansi.h"

#include <algorithm>

namespace con {
namespace {

constexpr int kMaxValue = 9999;
constexpr unsigned char kEsc = 27;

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

void beginSequence(AnsiParser& p) {
  p.state = AnsiParser::Sequence;
  p.count = 1;
  p.parameters[0] = -1;
  p.ignored = false;
}

void sequenceByte(Grid& g, AnsiParser& p, unsigned char byte) {
  if (byte >= '0' && byte <= '9') {
    int& value = p.parameters[p.count - 1];
    value = std::min(kMaxValue, std::max(value, 0) * 10 + (byte - '0'));
  } else if (byte == ';') {
    if (p.count < AnsiParser::kMaxParameters)
      p.parameters[p.count++] = -1;
    else
      p.ignored = true;
  } else if (byte >= 0x20 && byte <= 0x3F) {  // intermediates and private markers
    p.ignored = true;
  } else {  // 0x40 to 0x7E: the final byte
    p.state = AnsiParser::Ground;
    Handler handler = kFinals.handlers[byte];
    if (handler && !p.ignored) handler(g, p);
  }
}

}  // namespace

void streamWrite(Grid& g, AnsiParser& p, const unsigned char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char byte = bytes[i];
    if (p.state != AnsiParser::Ground) {
      bool inSequence = byte >= 0x20 && byte <= 0x7E;
      if (inSequence && p.state == AnsiParser::Escape) {
        if (byte == '[')
          beginSequence(p);
        else if (byte >= 0x30)  // a two-byte escape, or the final of one with intermediates
          p.state = AnsiParser::Ground;
        continue;
      }
      if (inSequence) {
        sequenceByte(g, p, byte);
        continue;
      }
      p.state = AnsiParser::Ground;  // a broken sequence ends; this byte stands alone
    }
    if (byte == kEsc) {
      p.state = AnsiParser::Escape;
    } else if (byte == '\r') {
      g.column = 1;
    } else if (byte == '\n') {
      lineDown(g);
    } else {
      i = putGlyphRun(g, bytes, i, length) - 1;
    }
  }
}

}  // namespace con

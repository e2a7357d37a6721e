// Code page 437: the PC's character set, as glyph bytes and as Unicode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace cp437 {

// The Unicode character drawn for each glyph byte, the control range as
// its pictures (3 is a heart, 12 the female sign), 127 a house, 255 a
// no-break space.
extern const char32_t toUnicode[256];

// The glyph byte for a Unicode character, or -1 when the PC has none.
// Accepts the table's characters and the look-alikes editors put in their
// place (Greek beta for the sharp s, mu for micro, the ohm sign for omega,
// and a few more).
int fromUnicode(char32_t c);

// Appends one character as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// Reads one UTF-8 character from text[at..end); returns its length in bytes
// and stores it in c, or returns 0 for a malformed or cut-off sequence.
std::size_t decodeUtf8(const unsigned char* text, std::size_t length, char32_t& c);

// Glyph bytes to UTF-8, one character a byte.
std::string toUtf8(const std::string& glyphs);

// How a terminal of today is given each glyph.
//
// Ten glyphs (1, 3, 4, 5, 6, 11, 12, 18, 19, 29: the smiling face, the card
// suits, the male and female signs, the up-down and left-right arrows and
// the double exclamation mark) are characters that also have an emoji form,
// which some terminals draw two cells wide. They are sent followed by the
// text-presentation selector, and a terminal may still draw them wider, so
// whoever sends them does not trust the cursor after them.
constexpr char32_t kTextPresentation = 0xFE0E;
bool hasEmojiForm(unsigned char glyph);

// The byte sent for a glyph to a terminal that speaks code page 437 itself:
// the glyph's own byte, except for the few that such terminals act on as
// controls (bell, backspace, tab, line feed, form feed, carriage return,
// escape), which are sent as a look-alike glyph, and 0, sent as a blank.
unsigned char rawTerminalByte(unsigned char glyph);

}  // namespace cp437

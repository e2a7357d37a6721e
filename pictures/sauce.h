// SAUCE, the record the art scene puts at the end of an ANSI file to say
// what it is: 128 bytes after the end-of-file mark (26), laid out as
//
//   offset  size
//        0     5  "SAUCE"
//        5     2  version "00"
//        7    35  title, padded with blanks
//       42    20  author, padded with blanks
//       62    20  group, padded with blanks
//       82     8  date, CCYYMMDD
//       90     4  the file's size before the mark, little-endian
//       94     1  data type: 1, character
//       95     1  file type: 1, ANSI
//       96     2  width in characters
//       98     2  height in lines
//      100     4  two more numbers, 0 for ANSI
//      104     1  comment lines: 0
//      105     1  flags: bit 0 iCE colours (a bright background where the
//                 blink bit is), bits 1 and 2 the letter spacing (01: 8
//                 pixels), bits 3 and 4 the aspect ratio (00: no preference)
//      106    22  font name, padded with zero bytes
#pragma once
#include <cstdint>
#include <string>

namespace pictures {

constexpr std::size_t kSauceSize = 128;
constexpr char kEndOfFile = 26;

struct Sauce {
  std::string title;   // up to 35 characters
  std::string author;  // up to 20
  std::string group;   // up to 20
  std::string date;    // CCYYMMDD
  uint16_t width = 80;
  uint16_t height = 25;
  bool iceColours = false;
  std::string font = "IBM VGA";
};

// The 128 bytes for a file whose body is fileSize bytes long. A field
// longer than its place is cut to fit.
std::string sauceRecord(const Sauce& sauce, uint32_t fileSize);

// The body, the end-of-file mark, then its record.
std::string withSauce(const std::string& body, const Sauce& sauce);

}  // namespace pictures

#include "pictures/sauce.h"

namespace pictures {
namespace {

void field(std::string& out, const std::string& text, std::size_t size, char pad) {
  std::string cut = text.substr(0, size);
  out += cut;
  out.append(size - cut.size(), pad);
}

void littleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

constexpr uint8_t kDataTypeCharacter = 1;
constexpr uint8_t kFileTypeAnsi = 1;
constexpr uint8_t kIceColours = 0x01;
constexpr uint8_t kLetterSpacing8 = 0x02;

}  // namespace

std::string sauceRecord(const Sauce& sauce, uint32_t fileSize) {
  std::string out = "SAUCE00";
  field(out, sauce.title, 35, ' ');
  field(out, sauce.author, 20, ' ');
  field(out, sauce.group, 20, ' ');
  field(out, sauce.date, 8, ' ');
  littleEndian(out, fileSize, 4);
  out += static_cast<char>(kDataTypeCharacter);
  out += static_cast<char>(kFileTypeAnsi);
  littleEndian(out, sauce.width, 2);
  littleEndian(out, sauce.height, 2);
  littleEndian(out, 0, 4);
  out += '\0';  // no comment block
  out += static_cast<char>((sauce.iceColours ? kIceColours : 0) | kLetterSpacing8);
  field(out, sauce.font, 22, '\0');
  return out;
}

std::string withSauce(const std::string& body, const Sauce& sauce) {
  return body + kEndOfFile + sauceRecord(sauce, static_cast<uint32_t>(body.size()));
}

}  // namespace pictures

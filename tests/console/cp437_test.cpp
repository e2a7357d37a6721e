#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"

namespace {

TEST(Cp437, EveryGlyphRoundTripsThroughUnicode) {
  for (int glyph = 1; glyph < 256; ++glyph) EXPECT_EQ(cp437::fromUnicode(cp437::toUnicode[glyph]), glyph) << glyph;
}

TEST(Cp437, PicturesOfTheControlRangeAndTheTableEnds) {
  EXPECT_EQ(cp437::toUnicode[3], U'♥');
  EXPECT_EQ(cp437::toUnicode[12], U'♀');
  EXPECT_EQ(cp437::toUnicode[16], U'►');
  EXPECT_EQ(cp437::toUnicode[24], U'↑');
  EXPECT_EQ(cp437::toUnicode[127], U'⌂');
  EXPECT_EQ(cp437::toUnicode[0xB0], U'░');
  EXPECT_EQ(cp437::toUnicode[0xDB], U'█');
  EXPECT_EQ(cp437::toUnicode[0xF0], U'≡');
  EXPECT_EQ(cp437::toUnicode[255], U'\u00A0');
  EXPECT_EQ(cp437::fromUnicode(U'€'), -1);
}

TEST(Cp437, Utf8EncodingAndDecoding) {
  EXPECT_EQ(cp437::toUtf8("\xc9\xcd\xbb"), "╔═╗");
  const struct {
    std::string bytes;
    std::size_t length;
    char32_t c;
  } cases[] = {
      {"A", 1, U'A'},          {"\xc3\xa9", 2, U'é'},   {"\xe2\x96\x88", 3, U'█'}, {"\xf0\x9f\x98\x80", 4, 0x1F600},
      {"\xc3", 0, 0},          {"\x80", 0, 0},          {"\xc0\xaf", 0, 0},        {"\xed\xa0\x80", 0, 0},
      {"\xe2\x96", 0, 0},
  };
  for (const auto& c : cases) {
    char32_t decoded = 0;
    std::size_t n = cp437::decodeUtf8(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), decoded);
    EXPECT_EQ(n, c.length) << c.bytes;
    if (n) {
      EXPECT_EQ(decoded, c.c);
    }
  }
}

}  // namespace

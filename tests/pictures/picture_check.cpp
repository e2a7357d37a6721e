#include "tests/pictures/picture_check.h"

#include <ansilove.h>
#include <png.h>
#include <sys/mman.h>

#include <cstring>
#include <stdexcept>

#include "console/render.h"

namespace pictest {

Pixels decodePng(const std::string& png) {
  Pixels out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    out.error = image.message;
    return out;
  }
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) out.error = image.message;
  png_image_free(&image);
  return out;
}

namespace {

// Every glyph white on black, 80 to a row, drawn by the binary loader.
GlyphInk readInk() {
  std::string cells;
  for (int g = 0; g < 320; ++g) {
    cells += static_cast<char>(g & 255);
    cells += static_cast<char>(0x0F);
  }
  ansilove_ctx ctx;
  ansilove_options options;
  ansilove_init(&ctx, &options);
  void* map = mmap(nullptr, cells.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) throw std::runtime_error("no memory for the glyph sheet");
  std::memcpy(map, cells.data(), cells.size());
  ctx.buffer = static_cast<uint8_t*>(map);
  ctx.maplen = ctx.length = cells.size();
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 8;
  options.columns = 80;
  if (ansilove_binary(&ctx, &options) != 0) throw std::runtime_error("the binary loader failed");
  Pixels sheet = decodePng(std::string(reinterpret_cast<char*>(ctx.png.buffer), ctx.png.length));
  ansilove_clean(&ctx);
  if (!sheet.error.empty() || sheet.width != 640 || sheet.height < 4 * 16)
    throw std::runtime_error("the glyph sheet is not 640 pixels wide and 4 rows high: " + sheet.error);
  GlyphInk ink{};
  for (int g = 0; g < 256; ++g)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        int px = (g % 80) * 8 + x, py = (g / 80) * 16 + y;
        const uint8_t* p = &sheet.rgb[(py * sheet.width + px) * 3];
        if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) ink[g][y] |= static_cast<uint8_t>(0x80 >> x);
      }
  return ink;
}

std::string hex(con::Rgb c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02X%02X%02X", c.red, c.green, c.blue);
  return s;
}

}  // namespace

const GlyphInk& glyphInk() {
  static const GlyphInk ink = readInk();
  return ink;
}

std::string cellsMismatch(const con::Grid& grid, const Pixels& picture, int scale) {
  if (!picture.error.empty()) return "the PNG does not decode: " + picture.error;
  if (picture.width != 640 * scale || picture.height != 400 * scale)
    return "the picture is " + std::to_string(picture.width) + " by " + std::to_string(picture.height) +
           " pixels, not " + std::to_string(640 * scale) + " by " + std::to_string(400 * scale);
  const GlyphInk& ink = glyphInk();
  std::string first;
  int cellsWrong = 0;
  for (int r = 1; r <= con::kRows; ++r)
    for (int c = 1; c <= con::kColumns; ++c) {
      const con::Cell& cell = grid.at(r, c);
      con::Rgb fore = con::vgaColour(cell.attribute & 15), back = con::vgaColour((cell.attribute >> 4) & 7);
      bool wrong = false;
      for (int y = 0; y < 16 * scale && !wrong; ++y)
        for (int x = 0; x < 8 * scale && !wrong; ++x) {
          bool inked = ink[cell.glyph][y / scale] & (0x80 >> (x / scale));
          con::Rgb want = inked ? fore : back;
          int px = (c - 1) * 8 * scale + x, py = (r - 1) * 16 * scale + y;
          const uint8_t* p = &picture.rgb[(static_cast<std::size_t>(py) * picture.width + px) * 3];
          con::Rgb got{p[0], p[1], p[2]};
          if (got == want) continue;
          wrong = true;
          if (first.empty())
            first = "row " + std::to_string(r) + ", column " + std::to_string(c) + " (glyph " +
                    std::to_string(cell.glyph) + ", attribute " + std::to_string(cell.attribute) + "): pixel " +
                    std::to_string(x) + "," + std::to_string(y) + " is " + hex(got) + ", not " + hex(want);
        }
      cellsWrong += wrong;
    }
  if (cellsWrong == 0) return "";
  return std::to_string(cellsWrong) + " cells differ; the first at " + first;
}

}  // namespace pictest

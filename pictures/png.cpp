#include "pictures/png.h"

#include <ansilove.h>
#include <sys/mman.h>

#include <cstring>

#include "pictures/frame.h"

namespace pictures {
namespace {

// The library takes its input as a mapping it unmaps when cleaned, so the
// stream is copied into one of its own.
bool mapInput(ansilove_ctx& ctx, const std::string& stream) {
  void* map = mmap(nullptr, stream.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return false;
  std::memcpy(map, stream.data(), stream.size());
  ctx.buffer = static_cast<uint8_t*>(map);
  ctx.maplen = ctx.length = stream.size();
  return true;
}

Png failure(std::string why) { return Png{"", std::move(why)}; }

std::string libraryError(ansilove_ctx& ctx) {
  const char* said = ctx.error ? ansilove_error(&ctx) : nullptr;
  return said ? said : "no picture came out";
}

}  // namespace

Png drawGrid(const con::Grid& grid, int scale) {
  if (scale < 1 || scale > kLargestScale)
    return failure("the scale must be a whole number from 1 to " + std::to_string(kLargestScale));
  if (auto place = firstUncarriedCell(grid))
    return failure("the cell at row " + std::to_string(place->row) + ", column " + std::to_string(place->column) +
                   " holds the byte " + std::to_string(grid.at(place->row, place->column).glyph) +
                   ", which an ANSI stream cannot carry as a glyph");
  ansilove_ctx ctx;
  ansilove_options options;
  if (ansilove_init(&ctx, &options) != 0) return failure("the picture library did not start");
  struct Cleaned {
    ansilove_ctx& ctx;
    ~Cleaned() { ansilove_clean(&ctx); }
  } cleaned{ctx};
  if (!mapInput(ctx, gridAsAnsi(grid))) return failure(std::string("no memory for the picture: ") + std::strerror(errno));
  options.font = ANSILOVE_FONT_CP437;
  options.bits = kCellWidth;
  options.columns = con::kColumns;
  options.icecolors = false;  // blink is blink, not a bright background; drawn lit
  options.scale_factor = static_cast<uint8_t>(scale == 1 ? 0 : scale);
  if (ansilove_ansi(&ctx, &options) != 0 || ctx.png.buffer == nullptr || ctx.png.length <= 0)
    return failure(std::string("the picture library failed: ") + libraryError(ctx));
  return Png{std::string(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<std::size_t>(ctx.png.length)), ""};
}

}  // namespace pictures

// The output stream's speed over art of the kind: a cursor position
// for every row, colour changes every few glyphs, line drawing and blocks
// over the whole 80 by 25.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "console/ansi.h"
#include "console/grid.h"

namespace {

std::string artScreen() {
  static const unsigned char glyphs[] = {0xC4, 0xDB, 0xCD, 0xDC, 0xB3, 0xDF, 0xB0, 0xB1, 0xB2, 'Q', 'v'};
  static const char* colours[] = {"\x1b[0;1;34;40m", "\x1b[0;36m", "\x1b[1;37m", "\x1b[33;44;5;1m", "\x1b[0;31m"};
  std::string s = "\x1b[2J\x1b[0;37;40m\x1b[2J";
  for (int row = 1; row <= 24; ++row) {
    s += "\x1b[" + std::to_string(row) + ";1H";
    for (int column = 1; column <= 80; ++column) {
      if (column % 7 == 1) s += colours[(row + column) % 5];
      if (column == 40) s += "\x1b[3C", column += 3;
      s += static_cast<char>(glyphs[(row * 3 + column) % sizeof glyphs]);
    }
  }
  return s + "\x1b[23;1H\x1b[0m\n";
}

}  // namespace

int main() {
  std::string screen = artScreen();
  con::Grid grid;
  con::AnsiParser parser;
  const auto* bytes = reinterpret_cast<const unsigned char*>(screen.data());
  // Ten batches; the best one stands for the interpreter, the shared
  // machine's noise for the slower ones.
  const int batches = 10, rounds = 4000;
  std::vector<double> seconds;
  for (int b = 0; b < batches; ++b) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) con::streamWrite(grid, parser, bytes, screen.size());
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  if (grid.at(1, 1).glyph == 0) std::printf("(unreachable)\n");  // keeps the work observable
  std::sort(seconds.begin(), seconds.end());
  double megabytes = static_cast<double>(screen.size()) * rounds / 1e6;
  std::printf("stream interpreter: %.0f MB/s\n", megabytes / seconds.front());
  std::printf("stream interpreter, median batch: %.0f MB/s\n", megabytes / seconds[batches / 2]);
  std::printf("stream interpreter screen: %zu bytes\n", screen.size());
  std::printf("stream interpreter per screen: %.2f us\n", seconds.front() / rounds * 1e6);
  return 0;
}

// The time quorvalis-pictures takes for everything it makes: every screen
// walked through the reader's loops and drawn to PNG, the art pack with its
// zip, and the index. Prints "pictures: N screens in S s", the best of three.
#include <chrono>
#include <cstdio>

#include "pictures/make.h"
#include "tests/support/temp_folder.h"

int main() {
  TempFolder top;
  double best = 1e9;
  int screens = 0;
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    pictures::Made made = pictures::makePictures(top.file("pictures"), 1);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!made.error.empty()) {
      std::fprintf(stderr, "bench_pictures: %s\n", made.error.c_str());
      return 1;
    }
    screens = made.screens;
    if (seconds < best) best = seconds;
  }
  std::printf("pictures: %d screens in %.2f s\n", screens, best);
  return 0;
}

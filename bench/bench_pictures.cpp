// The time quorvalis-pictures takes for everything it makes: every screen
// walked through the reader's loops and drawn to PNG, the art pack with its
// zip, and the index. Prints "pictures: N screens in S s", the best of three.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "pictures/make.h"

int main() {
  char pattern[] = "/tmp/qv-bench-pictures-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::filesystem::path top = pattern;
  double best = 1e9;
  int screens = 0;
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    pictures::Made made = pictures::makePictures((top / "pictures").string(), 1);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!made.error.empty()) {
      std::fprintf(stderr, "bench_pictures: %s\n", made.error.c_str());
      std::filesystem::remove_all(top);
      return 1;
    }
    screens = made.screens;
    if (seconds < best) best = seconds;
  }
  std::filesystem::remove_all(top);
  std::printf("pictures: %d screens in %.2f s\n", screens, best);
  return 0;
}

// quorvalis-pictures [--scale N] OUTDIR: every screen of the issue as the
// reader shows it, to PNG, with screens.tsv and index.html, and the art as
// a pack in OUTDIR/pack. Status 0 when all was made, 1 when the folder
// could not be made or written (nothing is left as if complete), 2 for a
// wrong command line.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pictures/make.h"
#include "pictures/png.h"

namespace {

int usage(const char* why) {
  std::fprintf(stderr, "quorvalis-pictures: %s\nusage: quorvalis-pictures [--scale N] OUTDIR\n", why);
  return 2;
}

bool readScale(const char* text, int& scale) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end || value < 1 || value > pictures::kLargestScale) return false;
  scale = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int scale = 1;
  const char* folder = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0) {
      if (i + 1 == argc || !readScale(argv[++i], scale)) return usage("--scale takes a whole number from 1 to 8");
    } else if (folder || argv[i][0] == '\0') {
      return usage(folder ? "one OUTDIR only" : "OUTDIR is empty");
    } else {
      folder = argv[i];
    }
  }
  if (!folder) return usage("no OUTDIR given");
  // Under a file size limit a write fails with a reason to report, rather
  // than the signal ending the program in the middle.
  std::signal(SIGXFSZ, SIG_IGN);
  pictures::Made made = pictures::makePictures(folder, scale);
  if (!made.error.empty()) {
    std::fprintf(stderr, "quorvalis-pictures: %s\n", made.error.c_str());
    return 1;
  }
  std::printf("quorvalis-pictures: %d screens, %d art files and their pack in %s\n", made.screens, made.artFiles,
              folder);
  return 0;
}

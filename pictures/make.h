// Everything quorvalis-pictures makes, into one folder: a PNG of every
// screen with screens.tsv, the art pack in pack/, and index.html.
#pragma once
#include <string>

namespace pictures {

struct Made {
  int screens = 0;      // PNGs written
  int artFiles = 0;     // .ANS files in the pack
  std::string error;    // why nothing was made; empty on success
};

Made makePictures(const std::string& folder, int scale);

}  // namespace pictures

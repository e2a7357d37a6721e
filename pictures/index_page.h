// OUTDIR/index.html: every picture in reading order with its title, then a
// contact sheet of the art, each linking to its file in the pack. Plain
// HTML with its style inline and relative links only, so that it works
// from the folder with no network.
#pragma once
#include <string>
#include <vector>

namespace pictures {

struct IndexedPicture {
  std::string file;   // "003-pageone.png"
  std::string title;
};

struct SheetEntry {
  std::string picture;  // the PNG that shows it
  std::string artFile;  // its file in pack/
  std::string title;
};

// Where each part of the issue begins, for the page's table of contents.
struct PartStart {
  std::string picture;
  std::string name;
};

std::string indexPage(const std::vector<IndexedPicture>& pictures, const std::vector<PartStart>& parts,
                      const std::vector<SheetEntry>& sheet, const std::string& packFile);

// The text with &, <, > and " written as HTML's entities.
std::string htmlEscaped(const std::string& text);

}  // namespace pictures

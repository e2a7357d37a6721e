// What the pictures call each part of the issue: the titles of the style
// sheet (content/README.md), by the keys that open them from PageOne. The
// program carries no titles of its own; its menus show them as art.
#pragma once
#include <string>

#include "content/catalogue.h"

namespace pictures {

// A part behind one PageOne key: a section menu or a paged notice.
struct Part {
  char key;            // its PageOne key
  const char* name;    // as PageOne names it
  const Section* section;     // null for a notice
  const Screen* noticePages;  // null for a section
  int16_t noticePageCount;
};

// The ten parts in the order PageOne lists them, row by row.
extern const Part kParts[10];

// The title of an item, by the keys that open it: "EA" (Editors' Corner,
// item A) is "From the Editor's Desk", "FAD" (Fillers, The Gallery, item D)
// "Skyward". Null for keys the style sheet names nothing under.
const char* itemTitle(const std::string& keys);

}  // namespace pictures

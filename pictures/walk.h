// The walk through the issue: every screen the reader shows, in reading
// order, with the keys that reach it from the program's start, and the
// reader's own loops run on a scripted console to show each one.
#pragma once
#include <string>
#include <vector>

#include "console/grid.h"

namespace pictures {

struct Shot {
  std::string name;               // "cover", "E-A-page-1", "F-A-D", "closing-final"
  std::string title;              // what it shows
  std::vector<std::string> keys;  // from the start: "Space", a letter, "F1", "F2", "Esc", or a character typed
};

// Every screen: the cover, the masthead, PageOne and its help box, then
// each part in PageOne's order (its menu, every page of every article,
// every single screen, The Gallery inside Fillers), the help box over a
// page, the save dialog, the notices' cannot-save pop-up, and the closing
// screens.
std::vector<Shot> issueShots();

// The bytes a named key sends: "F1" is 0 and 59.
std::string keyBytes(const std::string& key);
// The keys as screens.tsv lists them: "Space Space E A D".
std::string keysText(const std::vector<std::string>& keys);

struct Walked {
  std::vector<con::Grid> grids;  // one for each shot, in order
  std::string error;             // empty when every shot was reached
};

// Runs the magazine from its start on a scripted console, one key for each
// wait, and keeps the screen each shot's keys leave it at. A path that is
// the start of another is read off the longer run.
Walked walk(const std::vector<Shot>& shots);

}  // namespace pictures

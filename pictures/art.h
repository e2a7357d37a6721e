// The issue's art as the scene keeps it: each of the 39 art Screens an
// ANSI file under a DOS name, its line feeds as CR LF, the end-of-file
// mark and a SAUCE record after it; the pack's FILE_ID.DIZ; and the pack
// zipped.
#pragma once
#include <string>
#include <vector>

#include "content/catalogue.h"
#include "pictures/sauce.h"

namespace pictures {

// From the style sheet: all the issue's art is by its art director.
constexpr const char* kArtAuthor = "Lantern";
constexpr const char* kArtGroup = "Quorvalis Magazine";
// The issue is April 1992's, written and released in the last days of
// March: the day its files were packed.
constexpr const char* kArtDate = "19920328";
constexpr const char* kPackName = "QVA9204.ZIP";

struct ArtScreen {
  Screen screen;
  std::string file;   // the DOS name, 8.3, upper case
  std::string title;  // the SAUCE title, up to 35 characters
  std::string shot;   // the walk's name for the screen that shows it
};

// The 39, in reading order: the cover, the masthead, PageOne, the menus
// with The Gallery, the single screens, the notices' pages and the
// closing screens.
std::vector<ArtScreen> issueArt();

// True when the Screen's colour sequences switch blink on anywhere.
bool setsBlink(Screen screen);

// Its bytes as a DOS file: every line feed as CR LF.
std::string dosText(Screen screen);

// The SAUCE record for one art screen: 80 by 25, IBM VGA, no iCE colours
// (every screen that blinks means it as blink).
Sauce artSauce(const ArtScreen& art);

// The whole file: dosText, the end-of-file mark, the record.
std::string artFile(const ArtScreen& art);

// The pack's description, as BBS file lists read it: at most 10 lines of
// at most 45 characters, each ending in CR LF.
std::string fileIdDiz();

}  // namespace pictures

// The menus as drawn: each shows its return line, and the tables
// hold what its menus promise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted.h"
#include "content/catalogue.h"

namespace {

std::string screenText(Screen screen) {
  std::string text;
  con::runScripted([&] {
    con::puts(screen);
    for (int r = 1; r <= con::kRows; ++r) text += con::rowText(con::current().grid, r) + "\n";
  }, {});
  return text;
}

struct MenuCase {
  const char* name;
  const Section* section;
  std::vector<std::string> shown;  // texts the menu shows, as displayed
};

const std::vector<MenuCase> kMenus = {
    {"Editors' Corner", &editorsCorner, {"[R] to Return to PageOne", "From the Editor's Desk", "Letters to the Editors"}},
    {"Views and News", &viewsAndNews, {"[R]eturn to Page One", "Project Lighthouse", "Handles Are Not Masks"}},
    {"Fillers", &fillers, {"Return to Page One", "The Gallery", "The NewsStand"}},
    {"The Gallery", &theGallery, {"[R] To Return to Fillers Menu", "Lighthouse at Dusk", "Night Train"}},
    {"Software Reviews", &softwareReviews,
     {"[R]to return to Page One", "Please press a HIGHLIGHTED letter for Review", "Tallyhand"}},
    {"BBS NewsStand Ads", &bbsNewsStandAds, {"Return to PageOne", "\xF0R\xF0", "Kilowatt Kitchen"}},
    {"Humor and Fun", &humorAndFun, {"Return to Page One", "The Byte Side"}},
    {"Ramblin' on the Keyboard", &ramblinOnTheKeyboard, {"[R]eturn to Page One!", "Bad Track 0"}},
    {"Weekly Guest Columns", &weeklyGuestColumns, {"to Return to Page One", "The Long Dial Tone"}},
};

TEST(Menus, EachShowsItsReturnLineAndItsItems) {
  for (const MenuCase& m : kMenus) {
    std::string text = screenText(m.section->menu);
    for (const std::string& s : m.shown) EXPECT_NE(text.find(s), std::string::npos) << m.name << ": " << s;
  }
}

TEST(Menus, SoftwareReviewsListsNeitherDNorE) {
  std::string text = screenText(softwareReviews.menu);
  for (const char* hidden : {"[D]", "[E]", "Wanted: Software"}) EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
}

}  // namespace

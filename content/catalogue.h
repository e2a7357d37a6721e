// The content: its Screens and the tables that tie them to the menus.
// Everything here is constant and lives for the whole run.
#pragma once
#include <cstdint>

// One display text: code page 437 bytes with ANSI sequences, ended by a zero.
typedef const char* Screen;

// One paged article.
struct Article {
  const Screen* pages;
  int16_t pageCount;
};

enum ItemKind : int16_t { ITEM_ARTICLE, ITEM_SCREEN, ITEM_SUBMENU };

struct Section;

// One entry of a section menu: its key letter (upper case), its kind, and
// the one payload of that kind.
struct SectionItem {
  char key;
  ItemKind kind;
  const Article* article;
  Screen screen;
  const Section* subMenu;
};

struct Section {
  Screen menu;
  const SectionItem* items;
  int16_t itemCount;
};

constexpr SectionItem articleItem(char key, const Article* article) {
  return {key, ITEM_ARTICLE, article, nullptr, nullptr};
}
constexpr SectionItem screenItem(char key, Screen screen) { return {key, ITEM_SCREEN, nullptr, screen, nullptr}; }
constexpr SectionItem subMenuItem(char key, const Section* subMenu) {
  return {key, ITEM_SUBMENU, nullptr, nullptr, subMenu};
}

// The sections behind PageOne, and The Gallery, reached through Fillers.
extern const Section editorsCorner;
extern const Section viewsAndNews;
extern const Section fillers;
extern const Section theGallery;
extern const Section softwareReviews;
extern const Section bbsNewsStandAds;
extern const Section humorAndFun;
extern const Section ramblinOnTheKeyboard;
extern const Section weeklyGuestColumns;

// The two notices: the page counts their viewer uses, and their pages (a
// listing with another number of pages does not compile).
constexpr int16_t newsStandNewsPageCount = 4;
constexpr int16_t announcementsPageCount = 5;
extern const Screen newsStandNewsPages[newsStandNewsPageCount];
extern const Screen announcementsPages[announcementsPageCount];

// The main unit's screens and the help-box texts (833 glyphs each).
extern const Screen coverScreen;
extern const Screen creditsScreen;
extern const Screen pageOneScreen;
extern const Screen pageOneHelpText;
extern const Screen generalHelpText;

// The closing screens, in the order they are shown.
extern const Screen closingPoemScreen;
extern const Screen closingBannerScreen;
extern const Screen finalScreen;

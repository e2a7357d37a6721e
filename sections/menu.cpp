// The section menu loop: one routine for every section and The Gallery,
// driven by the Section's data.
#include "common/common.h"
#include "console/console.h"
#include "reader/reader.h"
#include "sections/sections.h"

namespace {

enum MenuAction : int16_t { MENU_EXTENDED, MENU_RETURN, MENU_INSTANT_QUIT, MENU_QUIT };

struct MenuKey {
  int key;
  MenuAction action;
};

// The keys every menu owns; no item uses these letters.
const MenuKey menuKeys[] = {
    {0, MENU_EXTENDED},     {27, MENU_RETURN},      {'R', MENU_RETURN}, {'r', MENU_RETURN},
    {'I', MENU_INSTANT_QUIT}, {'i', MENU_INSTANT_QUIT}, {'Q', MENU_QUIT},   {'q', MENU_QUIT},
};

const SectionItem* findItem(const Section& section, int code) {
  for (int16_t i = 0; i < section.itemCount; ++i) {
    const SectionItem& item = section.items[i];
    if (code == item.key || code == item.key + ('a' - 'A')) return &item;
  }
  return nullptr;
}

void openItem(const SectionItem& item) {
  switch (item.kind) {
    case ITEM_ARTICLE:
      viewArticle(*item.article);
      break;
    case ITEM_SCREEN:
      // No flush: a key typed while the screen was written dismisses it.
      showScreen(item.screen);
      con::getch();
      break;
    case ITEM_SUBMENU:
      runSectionMenu(*item.subMenu);
      break;
  }
}

// Every action but MENU_RETURN, which the loop handles by returning.
void actOn(MenuAction action) {
  switch (action) {
    case MENU_EXTENDED:
      // The help box puts back what it covered: the menu is not shown again.
      readExtendedKey(HELP_GENERAL);
      break;
    case MENU_INSTANT_QUIT:
      con::exit(0);
    case MENU_QUIT:
      closingSequence();
      con::exit(0);
    case MENU_RETURN:
      break;
  }
}

}  // namespace

void runSectionMenu(const Section& section) {
  showScreen(section.menu);
  for (;;) {
    flushKeys();
    int code = keyCode(con::getch());
    if (const MenuKey* entry = findKey(menuKeys, code)) {
      if (entry->action == MENU_RETURN) return;
      actOn(entry->action);
    } else if (const SectionItem* item = findItem(section, code)) {
      openItem(*item);
      showScreen(section.menu);
    }
  }
}

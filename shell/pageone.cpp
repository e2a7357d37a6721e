// The PageOne loop and its key table.
#include "shell/pageone.h"

#include <iterator>

#include "common/common.h"
#include "console/console.h"
#include "reader/reader.h"
#include "sections/sections.h"

namespace {

enum PageOneAction : int16_t { PAGEONE_EXTENDED, PAGEONE_SECTION, PAGEONE_NOTICE, PAGEONE_INSTANT_QUIT, PAGEONE_QUIT };

struct PageOneKey {
  int key;
  PageOneAction action;
  const Section* section;  // for PAGEONE_SECTION
  const Article* notice;    // for PAGEONE_NOTICE
};

const Article newsStandNews = {newsStandNewsPages, newsStandNewsPageCount};
const Article announcements = {announcementsPages, announcementsPageCount};

constexpr PageOneKey sectionKey(int key, const Section* section) { return {key, PAGEONE_SECTION, section, nullptr}; }
constexpr PageOneKey noticeKey(int key, const Article* notice) { return {key, PAGEONE_NOTICE, nullptr, notice}; }
constexpr PageOneKey plainKey(int key, PageOneAction action) { return {key, action, nullptr, nullptr}; }

// Both cases of every letter; every other byte is ignored.
const PageOneKey pageOneKeys[] = {
    plainKey(0, PAGEONE_EXTENDED),
    sectionKey('E', &editorsCorner),        sectionKey('e', &editorsCorner),
    sectionKey('V', &viewsAndNews),         sectionKey('v', &viewsAndNews),
    sectionKey('F', &fillers),              sectionKey('f', &fillers),
    sectionKey('H', &humorAndFun),          sectionKey('h', &humorAndFun),
    sectionKey('B', &bbsNewsStandAds),      sectionKey('b', &bbsNewsStandAds),
    noticeKey('N', &newsStandNews),         noticeKey('n', &newsStandNews),
    noticeKey('A', &announcements),         noticeKey('a', &announcements),
    sectionKey('R', &ramblinOnTheKeyboard), sectionKey('r', &ramblinOnTheKeyboard),
    sectionKey('S', &softwareReviews),      sectionKey('s', &softwareReviews),
    sectionKey('W', &weeklyGuestColumns),   sectionKey('w', &weeklyGuestColumns),
    plainKey('I', PAGEONE_INSTANT_QUIT),    plainKey('i', PAGEONE_INSTANT_QUIT),
    plainKey('Q', PAGEONE_QUIT),            plainKey('q', PAGEONE_QUIT),
};
static_assert(std::size(pageOneKeys) == 25);

void actOn(const PageOneKey& entry) {
  switch (entry.action) {
    case PAGEONE_EXTENDED:
      // The help box puts back what it covered: PageOne is not shown again.
      readExtendedKey(HELP_PAGEONE);
      return;
    case PAGEONE_SECTION:
      runSectionMenu(*entry.section);
      break;
    case PAGEONE_NOTICE:
      viewNotice(*entry.notice);
      break;
    case PAGEONE_INSTANT_QUIT:
      con::exit(0);
    case PAGEONE_QUIT:
      closingSequence();
      showScreen(resetText);
      con::exit(0);
  }
  showScreen(pageOneScreen);
}

}  // namespace

void runPageOne() {
  for (;;) {
    flushKeys();
    if (const PageOneKey* entry = findKey(pageOneKeys, keyCode(con::getch()))) actOn(*entry);
  }
}

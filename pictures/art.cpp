#include "pictures/art.h"

#include "console/ansi.h"
#include "console/sequence.h"
#include "pictures/contents.h"

namespace pictures {
namespace {

Screen itemScreen(const Section& section, char key) {
  for (int i = 0; i < section.itemCount; ++i)
    if (section.items[i].key == key) return section.items[i].screen;
  return nullptr;
}

std::string noticePage(const char* name, int page) { return std::string(name) + ", page " + std::to_string(page); }

// A section's single screens, by key, with their files.
struct KeyedArt {
  char key;
  const char* file;
};

// Each with the title the contents give its item (titleKeys, then its key),
// after the prefix.
template <std::size_t N>
void addScreens(std::vector<ArtScreen>& art, const Section& section, const KeyedArt (&items)[N],
                const std::string& titleKeys, const std::string& titlePrefix, const std::string& shotPrefix) {
  for (const KeyedArt& item : items) {
    const char* title = itemTitle(titleKeys + item.key);
    art.push_back({itemScreen(section, item.key), item.file, titlePrefix + (title ? title : "(untitled)"),
                   shotPrefix + item.key});
  }
}

}  // namespace

std::vector<ArtScreen> issueArt() {
  std::vector<ArtScreen> art{
      {coverScreen, "COVER.ANS", "Quorvalis Magazine: the cover", "cover"},
      {creditsScreen, "MASTHEAD.ANS", "Quorvalis Magazine: the masthead", "masthead"},
      {pageOneScreen, "PAGEONE.ANS", "PageOne, the main menu", "pageone"},
      {editorsCorner.menu, "MENU-EC.ANS", "Editors' Corner menu", "E-menu"},
  };
  for (int p = 1; p <= newsStandNewsPageCount; ++p)
    art.push_back({newsStandNewsPages[p - 1], "NEWS-" + std::to_string(p) + ".ANS", noticePage("NewsStand News", p),
                   "N-page-" + std::to_string(p)});
  art.push_back({viewsAndNews.menu, "MENU-VN.ANS", "Views and News menu", "V-menu"});
  for (int p = 1; p <= announcementsPageCount; ++p)
    art.push_back({announcementsPages[p - 1], "ANNOUNC" + std::to_string(p) + ".ANS",
                   noticePage("Announcements", p), "A-page-" + std::to_string(p)});
  art.push_back({fillers.menu, "MENU-FIL.ANS", "Fillers menu", "F-menu"});
  art.push_back({theGallery.menu, "MENU-GAL.ANS", "The Gallery menu", "F-A-menu"});
  const KeyedArt gallery[] = {
      {'A', "LIGHTHSE.ANS"}, {'B', "OLDMILL.ANS"}, {'C', "SHOWERS.ANS"}, {'D', "SKYWARD.ANS"}, {'E', "NITETRAN.ANS"}};
  addScreens(art, theGallery, gallery, "FA", "", "F-A-");
  art.push_back({ramblinOnTheKeyboard.menu, "MENU-RAM.ANS", "Ramblin' on the Keyboard menu", "R-menu"});
  art.push_back({humorAndFun.menu, "MENU-HUM.ANS", "Humor and Fun menu", "H-menu"});
  art.push_back({softwareReviews.menu, "MENU-SR.ANS", "Software Reviews menu", "S-menu"});
  art.push_back({bbsNewsStandAds.menu, "MENU-ADS.ANS", "BBS NewsStand Ads menu", "B-menu"});
  const KeyedArt ads[] = {{'A', "AD-CROWS.ANS"}, {'B', "AD-FOUND.ANS"}, {'C', "AD-PINE.ANS"}, {'D', "AD-STATC.ANS"},
                          {'E', "AD-HARBR.ANS"}, {'F', "AD-COBLT.ANS"}, {'G', "AD-READ.ANS"}, {'H', "AD-THUND.ANS"},
                          {'J', "AD-JUNIP.ANS"}, {'K', "AD-KILOW.ANS"}};
  addScreens(art, bbsNewsStandAds, ads, "B", "Ad: ", "B-");
  art.push_back({weeklyGuestColumns.menu, "MENU-WGC.ANS", "Weekly Guest Columns menu", "W-menu"});
  art.push_back({closingPoemScreen, "LASTCALL.ANS", "Last Caller Tonight", "closing-poem"});
  art.push_back({closingBannerScreen, "NEXTMNTH.ANS", "See You Next Month", "closing-banner"});
  art.push_back({finalScreen, "PASSITON.ANS", "Read it here first. Pass it on.", "closing-final"});
  return art;
}

bool setsBlink(Screen screen) {
  // Read as the PC's driver reads them, which is how a viewer takes the file.
  con::SequenceReader reader(&con::kDriverGrammar);
  bool blink = false;  // a 5 among the parameters of the sequence being read
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(screen); *p; ++p) {
    switch (con::readSequenceByte(reader, *p)) {
      case con::SequenceStep::Inside:
        if (reader.length == 1) blink = false;  // a new sequence begins
        break;
      case con::SequenceStep::Parameter:
        blink |= reader.parameter.value == 5;
        break;
      case con::SequenceStep::Complete:
        if (reader.parameters && reader.final == 'm' && (blink || reader.parameter.value == 5)) return true;
        break;
      case con::SequenceStep::Broken:
        --p;  // the byte is outside the sequence: read it again from there
        break;
      case con::SequenceStep::Outside:
        break;
    }
  }
  return false;
}

std::string dosText(Screen screen) {
  std::string out;
  for (const char* p = screen; *p; ++p) {
    if (*p == '\n') out += '\r';
    out += *p;
  }
  return out;
}

Sauce artSauce(const ArtScreen& art) {
  Sauce sauce;
  sauce.title = art.title;
  sauce.author = kArtAuthor;
  sauce.group = kArtGroup;
  sauce.date = kArtDate;
  // Blink in this issue is blink, never a bright background: no screen
  // asks for iCE colours, and those that blink need them off.
  sauce.iceColours = false;
  return sauce;
}

std::string artFile(const ArtScreen& art) { return withSauce(dosText(art.screen), artSauce(art)); }

std::string fileIdDiz() {
  static const char* const lines[] = {
      "QUORVALIS MAGAZINE - THE ART OF APRIL 1992",
      "Volume 2, Number 4: 39 ANSI screens by",
      "Lantern, 80x25 for the IBM VGA font. The",
      "cover, the masthead, PageOne, nine menus,",
      "The Gallery's five pictures, ten board",
      "ads, the notices and the closing screens.",
      "Free: copy it to any board, unchanged.",
      "Quorvalis Central BBS (614) 555-0199",
  };
  std::string out;
  for (const char* line : lines) out += std::string(line) + "\r\n";
  return out;
}

}  // namespace pictures

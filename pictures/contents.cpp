#include "pictures/contents.h"

#include <cstring>

namespace pictures {

const Part kParts[10] = {
    {'E', "Editors' Corner", &editorsCorner, nullptr, 0},
    {'N', "NewsStand News", nullptr, newsStandNewsPages, newsStandNewsPageCount},
    {'V', "Views and News", &viewsAndNews, nullptr, 0},
    {'A', "Announcements", nullptr, announcementsPages, announcementsPageCount},
    {'F', "Fillers", &fillers, nullptr, 0},
    {'R', "Ramblin' on the Keyboard", &ramblinOnTheKeyboard, nullptr, 0},
    {'H', "Humor and Fun", &humorAndFun, nullptr, 0},
    {'S', "Software Reviews", &softwareReviews, nullptr, 0},
    {'B', "BBS NewsStand Ads", &bbsNewsStandAds, nullptr, 0},
    {'W', "Weekly Guest Columns", &weeklyGuestColumns, nullptr, 0},
};

namespace {

struct Title {
  const char* keys;
  const char* title;
};

const Title kTitles[] = {
    {"EA", "From the Editor's Desk"},
    {"EB", "Letters to the Editors"},
    {"VA", "Project Lighthouse: Computers for the Children's Ward"},
    {"VB", "Shareware and the Honor System"},
    {"VC", "Handles Are Not Masks"},
    {"FA", "The Gallery"},
    {"FAA", "Lighthouse at Dusk"},
    {"FAB", "The Old Mill"},
    {"FAC", "April Showers"},
    {"FAD", "Skyward"},
    {"FAE", "Night Train"},
    {"FB", "This Month in Space History: April"},
    {"FC", "Board Profile: The Rusty Anchor BBS"},
    {"FD", "Insurance Agents Go Online"},
    {"FE", "The NewsStand: Boards That Carry Quorvalis"},
    {"SA", "Review: Tallyhand Home Ledger 2.1"},
    {"SB", "Review: the Cantabile MC-1 Music Card"},
    {"SC", "Review: the Resonix AudioMate 8 Sound Card"},
    {"SD", "Wanted: Software to Review"},
    {"SE", "Wanted: Software to Review (unlisted, the same page as D)"},
    {"SF", "How to Submit Your Software for Review"},
    {"BA", "The Crow's Nest"},
    {"BB", "Midnight Foundry"},
    {"BC", "Pinecone Junction"},
    {"BD", "The Static Cling"},
    {"BE", "Harbor Lights"},
    {"BF", "Cobalt Canyon"},
    {"BG", "The Reading Room"},
    {"BH", "Thunder Road Exchange"},
    {"BJ", "Juniper Hollow"},
    {"BK", "Kilowatt Kitchen"},
    {"HA", "The Byte Side"},
    {"HB", "Top Ten Signs You've Been Online Too Long"},
    {"HC", "A Letter from Aunt Edna's Modem"},
    {"RA", "Living with a Bad Track 0"},
    {"RB", "POST and Diagnostic Error Codes"},
    {"RC", "Ask Gearhead: Questions and Answers"},
    {"RD", "Fixing a Silent PC Speaker"},
    {"WA", "The Long Dial Tone, Chapter Four: \"Carrier Lost\""},
    {"WB", "Guest Opinion: Keep the Local in Local Boards"},
    {"WC", "Weather Watch: April Skies"},
};

}  // namespace

const char* itemTitle(const std::string& keys) {
  for (const Title& t : kTitles)
    if (keys == t.keys) return t.title;
  return nullptr;
}

}  // namespace pictures

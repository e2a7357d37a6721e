// A content unit's listing (unit.txt), the table of contents it must
// match, and the C++ source the packer writes for it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/pack/screen_rules.h"

namespace pack {

enum class EntryKind { Section, Article, ItemScreen, SubMenu, NamedScreen, Notice, HelpText };

// The table of contents: each section by its name in the program,
// its items in menu order with their keys, their kinds and, for articles,
// their page counts.
enum class Want { Article, Screen, SubMenu };
struct WantedItem {
  char key;
  Want kind;
  int pages;
};
struct WantedSection {
  const char* name;
  std::vector<WantedItem> items;
};
const std::vector<WantedSection>& tableOfContents();

struct Entry {
  EntryKind kind;
  int line = 0;           // in unit.txt
  char key = 0;           // items of a section
  std::string name;       // section, article, screen, notice or help-text name
  std::string file;       // menu, screen or help-text file
  int pages = 0;          // articles and notices
};

struct Unit {
  std::string directory;  // as given on the command line
  std::string listing;    // directory + "/unit.txt"
  std::vector<Entry> entries;
};

struct Fault {
  std::string file;
  Diagnostic where;
};

// Reads unit.txt; a line it cannot read becomes a fault naming its line.
bool parseUnit(const std::string& directory, const std::string& listingText, Unit& unit,
               std::vector<Fault>& faults);

// The keys, kinds and page counts of the unit's section, notice or named
// screens against the table of contents; reserved and repeated keys.
void checkAgainstCatalogue(const Unit& unit, std::vector<Fault>& faults);

// Every section, notice and named Screen of the issue is present once.
void checkCatalogueComplete(const std::vector<Unit>& units, std::vector<Fault>& faults);

// The packed source of every file a unit names, by file name.
using PackedFiles = std::map<std::string, std::string>;

// The C++ source that holds the unit's Screens as constant arrays and its
// catalogue entries as constant tables.
std::string emitUnit(const Unit& unit, const PackedFiles& files);

// The file names of an article's or a notice's pages.
std::vector<std::string> pageFiles(const Entry& entry);

}  // namespace pack

#include "tools/pack/catalogue_rules.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace pack {

const std::vector<WantedSection>& tableOfContents() {
  static const std::vector<WantedSection> sections = {
      {"editorsCorner", {{'A', Want::Article, 2}, {'B', Want::Article, 6}}},
      {"viewsAndNews", {{'A', Want::Article, 8}, {'B', Want::Article, 4}, {'C', Want::Article, 2}}},
      {"fillers",
       {{'A', Want::SubMenu, 0},
        {'B', Want::Article, 3},
        {'C', Want::Article, 2},
        {'D', Want::Article, 10},
        {'E', Want::Article, 12}}},
      {"theGallery",
       {{'A', Want::Screen, 0},
        {'B', Want::Screen, 0},
        {'C', Want::Screen, 0},
        {'D', Want::Screen, 0},
        {'E', Want::Screen, 0}}},
      {"softwareReviews",
       {{'A', Want::Article, 4},
        {'B', Want::Article, 3},
        {'C', Want::Article, 3},
        {'D', Want::Article, 1},
        {'E', Want::Article, 1},
        {'F', Want::Article, 1}}},
      {"bbsNewsStandAds",
       {{'A', Want::Screen, 0},
        {'B', Want::Screen, 0},
        {'C', Want::Screen, 0},
        {'D', Want::Screen, 0},
        {'E', Want::Screen, 0},
        {'F', Want::Screen, 0},
        {'G', Want::Screen, 0},
        {'H', Want::Screen, 0},
        {'J', Want::Screen, 0},
        {'K', Want::Screen, 0}}},
      {"humorAndFun", {{'A', Want::Article, 11}, {'B', Want::Article, 1}, {'C', Want::Article, 3}}},
      {"ramblinOnTheKeyboard",
       {{'A', Want::Article, 2}, {'B', Want::Article, 9}, {'C', Want::Article, 4}, {'D', Want::Article, 4}}},
      {"weeklyGuestColumns", {{'A', Want::Article, 16}, {'B', Want::Article, 5}, {'C', Want::Article, 8}}},
  };
  return sections;
}

namespace {

const std::map<std::string, int>& wantedNotices() {
  static const std::map<std::string, int> notices = {{"newsStandNews", 4}, {"announcements", 5}};
  return notices;
}

const std::set<std::string>& wantedScreens() {
  static const std::set<std::string> screens = {"coverScreen",       "creditsScreen",       "pageOneScreen",
                                                "closingPoemScreen", "closingBannerScreen", "finalScreen"};
  return screens;
}

const std::set<std::string>& wantedHelpTexts() {
  static const std::set<std::string> texts = {"pageOneHelpText", "generalHelpText"};
  return texts;
}

const char* wantName(Want kind) {
  switch (kind) {
    case Want::Article: return "an article";
    case Want::Screen: return "a single screen";
    case Want::SubMenu: return "a sub-menu";
  }
  return "";
}

Want wantOf(EntryKind kind) {
  if (kind == EntryKind::Article) return Want::Article;
  if (kind == EntryKind::SubMenu) return Want::SubMenu;
  return Want::Screen;
}

void addFault(std::vector<Fault>& faults, const std::string& file, int line, const std::string& message) {
  faults.push_back({file, {line, 1, message}});
}

bool isIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

bool isFileName(const std::string& s) {
  if (s.empty() || s[0] == '.') return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

bool readCount(const std::string& word, int& count) {
  if (word.empty() || word.size() > 3) return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  count = std::atoi(word.c_str());
  return count >= 1;
}

bool readKey(const std::string& word, char& key) {
  if (word.size() != 1 || word[0] < 'A' || word[0] > 'Z') return false;
  key = word[0];
  return true;
}

// The C++ spelling of a byte string: printable ASCII as it is, everything
// else as three-digit octal escapes, which never swallow a following digit.
std::string cppLiteral(const std::string& bytes) {
  std::string out = "\"";
  int width = 0;
  for (unsigned char byte : bytes) {
    if (width > 100) {
      out += "\"\n    \"";
      width = 0;
    }
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
      width += 2;
    } else if (byte >= 32 && byte < 127 && byte != '?') {
      out += static_cast<char>(byte);
      ++width;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
      width += 4;
    }
  }
  return out + "\"";
}

std::string identifierFor(const std::string& file) {
  std::string id = "file_";
  for (char c : file) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return id;
}

}  // namespace

std::vector<std::string> pageFiles(const Entry& entry) {
  std::vector<std::string> files;
  std::string stem = entry.kind == EntryKind::Notice ? "page" : entry.name;
  std::string extension = entry.kind == EntryKind::Notice ? ".ans" : ".txt";
  for (int page = 1; page <= entry.pages; ++page) files.push_back(stem + "-" + std::to_string(page) + extension);
  return files;
}

bool parseUnit(const std::string& directory, const std::string& listingText, Unit& unit,
               std::vector<Fault>& faults) {
  unit = Unit{};
  unit.directory = directory;
  unit.listing = directory + "/unit.txt";
  std::size_t before = faults.size();
  std::istringstream in(listingText);
  std::string text;
  int line = 0;
  bool hasSection = false;
  while (std::getline(in, text)) {
    ++line;
    std::size_t hash = text.find('#');
    if (hash != std::string::npos) text.resize(hash);
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    Entry e{};
    e.line = line;
    const std::string& verb = w[0];
    bool ok = false;
    if (verb == "section" && w.size() == 3) {
      e.kind = EntryKind::Section, e.name = w[1], e.file = w[2];
      ok = isIdentifier(e.name) && isFileName(e.file) && !hasSection;
      hasSection = true;
    } else if (verb == "article" && w.size() == 4) {
      e.kind = EntryKind::Article, e.name = w[2];
      ok = readKey(w[1], e.key) && isFileName(e.name) && readCount(w[3], e.pages);
    } else if (verb == "screen" && w.size() == 3 && w[1].size() == 1) {
      e.kind = EntryKind::ItemScreen, e.file = w[2];
      ok = readKey(w[1], e.key) && isFileName(e.file);
    } else if (verb == "screen" && w.size() == 3) {
      e.kind = EntryKind::NamedScreen, e.name = w[1], e.file = w[2];
      ok = isIdentifier(e.name) && isFileName(e.file);
    } else if (verb == "submenu" && w.size() == 3) {
      e.kind = EntryKind::SubMenu, e.name = w[2];
      ok = readKey(w[1], e.key) && isIdentifier(e.name);
    } else if (verb == "notice" && w.size() == 3) {
      e.kind = EntryKind::Notice, e.name = w[1];
      ok = isIdentifier(e.name) && readCount(w[2], e.pages);
    } else if (verb == "helptext" && w.size() == 3) {
      e.kind = EntryKind::HelpText, e.name = w[1], e.file = w[2];
      ok = isIdentifier(e.name) && isFileName(e.file);
    }
    if (!ok) {
      addFault(faults, unit.listing, line, "cannot read this line of the listing: '" + text + "'");
      continue;
    }
    unit.entries.push_back(e);
  }
  bool items = false;
  for (const Entry& e : unit.entries)
    if (e.key != 0) items = true;
  if (items && !hasSection) addFault(faults, unit.listing, 1, "items listed but no section line");
  return faults.size() == before;
}

void checkAgainstCatalogue(const Unit& unit, std::vector<Fault>& faults) {
  const Entry* section = nullptr;
  for (const Entry& e : unit.entries)
    if (e.kind == EntryKind::Section) section = &e;

  std::set<char> seen;
  for (const Entry& e : unit.entries) {
    if (e.key == 0) continue;
    if (e.key == 'I' || e.key == 'Q' || e.key == 'R')
      addFault(faults, unit.listing, e.line,
               std::string("key ") + e.key + " is reserved: every menu keeps I, Q and R for itself");
    if (!seen.insert(e.key).second)
      addFault(faults, unit.listing, e.line, std::string("key ") + e.key + " is listed twice");
  }

  for (const Entry& e : unit.entries) {
    if (e.kind == EntryKind::Notice) {
      auto wanted = wantedNotices().find(e.name);
      if (wanted == wantedNotices().end())
        addFault(faults, unit.listing, e.line, "notice " + e.name + " is not in the issue's table of contents");
      else if (wanted->second != e.pages)
        addFault(faults, unit.listing, e.line,
                 "notice " + e.name + " has " + std::to_string(e.pages) + " pages; the issue has " +
                     std::to_string(wanted->second));
    } else if (e.kind == EntryKind::NamedScreen && !wantedScreens().count(e.name)) {
      addFault(faults, unit.listing, e.line, "screen " + e.name + " is not in the issue's table of contents");
    } else if (e.kind == EntryKind::HelpText && !wantedHelpTexts().count(e.name)) {
      addFault(faults, unit.listing, e.line, "help text " + e.name + " is not in the issue's table of contents");
    }
  }
  if (!section) return;

  const WantedSection* wanted = nullptr;
  for (const WantedSection& s : tableOfContents())
    if (section->name == s.name) wanted = &s;
  if (!wanted) {
    addFault(faults, unit.listing, section->line,
             "section " + section->name + " is not in the issue's table of contents");
    return;
  }
  std::vector<const Entry*> items;
  for (const Entry& e : unit.entries)
    if (e.key != 0) items.push_back(&e);
  for (const WantedItem& w : wanted->items) {
    const Entry* found = nullptr;
    for (const Entry* e : items)
      if (e->key == w.key) found = e;
    std::string where = section->name + " item " + w.key;
    if (!found) {
      addFault(faults, unit.listing, section->line, where + " is missing: the issue has " + wantName(w.kind) + " there");
      continue;
    }
    if (wantOf(found->kind) != w.kind) {
      addFault(faults, unit.listing, found->line, where + " must be " + wantName(w.kind));
    } else if (w.kind == Want::Article && found->pages != w.pages) {
      addFault(faults, unit.listing, found->line,
               where + " has " + std::to_string(found->pages) + " pages; the issue has " + std::to_string(w.pages));
    }
  }
  for (const Entry* e : items) {
    bool known = false;
    for (const WantedItem& w : wanted->items)
      if (w.key == e->key) known = true;
    if (!known)
      addFault(faults, unit.listing, e->line,
               section->name + " item " + e->key + " is not in the issue's table of contents");
  }
}

void checkCatalogueComplete(const std::vector<Unit>& units, std::vector<Fault>& faults) {
  std::map<std::string, int> found;
  for (const Unit& unit : units)
    for (const Entry& e : unit.entries)
      if (e.key == 0) ++found[e.name];
  auto need = [&](const std::string& name, const std::string& what) {
    int count = found.count(name) ? found[name] : 0;
    if (count != 1)
      faults.push_back({"content", {1, 1, what + " " + name + (count ? " is listed more than once" : " is missing")}});
  };
  for (const WantedSection& s : tableOfContents()) need(s.name, "section");
  for (const auto& n : wantedNotices()) need(n.first, "notice");
  for (const std::string& s : wantedScreens()) need(s, "screen");
  for (const std::string& h : wantedHelpTexts()) need(h, "help text");
}

std::string emitUnit(const Unit& unit, const PackedFiles& files) {
  std::ostringstream out;
  out << "// Packed from " << unit.directory << " at build time; edit the sources there.\n";
  out << "#include \"content/catalogue.h\"\n\n";
  for (const Entry& e : unit.entries)
    if (e.kind == EntryKind::SubMenu) out << "extern const Section " << e.name << ";\n";
  out << "namespace {\n";
  for (const auto& [name, bytes] : files) out << "const char " << identifierFor(name) << "[] = " << cppLiteral(bytes) << ";\n";

  std::set<std::string> articles;
  for (const Entry& e : unit.entries) {
    if (e.kind != EntryKind::Article || !articles.insert(e.name).second) continue;
    std::string id = identifierFor(e.name);
    out << "const Screen " << id << "_pages[] = {";
    for (const std::string& page : pageFiles(e)) out << identifierFor(page) << ", ";
    out << "};\n";
    out << "const Article " << id << "_article = {" << id << "_pages, " << e.pages << "};\n";
  }
  const Entry* section = nullptr;
  std::vector<const Entry*> items;
  for (const Entry& e : unit.entries) {
    if (e.kind == EntryKind::Section) section = &e;
    if (e.key != 0) items.push_back(&e);
  }
  if (section) {
    out << "const SectionItem items[] = {\n";
    for (const Entry* e : items) {
      out << "    ";
      if (e->kind == EntryKind::Article)
        out << "articleItem('" << e->key << "', &" << identifierFor(e->name) << "_article)";
      else if (e->kind == EntryKind::ItemScreen)
        out << "screenItem('" << e->key << "', " << identifierFor(e->file) << ")";
      else
        out << "subMenuItem('" << e->key << "', &" << e->name << ")";
      out << ",\n";
    }
    out << "};\n";
  }
  out << "}  // namespace\n\n";
  if (section)
    out << "extern const Section " << section->name << " = {" << identifierFor(section->file) << ", items, "
        << items.size() << "};\n";
  for (const Entry& e : unit.entries) {
    if (e.kind == EntryKind::NamedScreen || e.kind == EntryKind::HelpText)
      out << "extern const Screen " << e.name << " = " << identifierFor(e.file) << ";\n";
    if (e.kind == EntryKind::Notice) {
      out << "extern const Screen " << e.name << "Pages[] = {";
      for (const std::string& page : pageFiles(e)) out << identifierFor(page) << ", ";
      out << "};\n";
    }
  }
  return out.str();
}

}  // namespace pack

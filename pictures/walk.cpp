#include "pictures/walk.h"

#include <algorithm>

#include "console/pc.h"
#include "console/scripted.h"
#include "pictures/contents.h"
#include "reader/save_target.h"
#include "shell/entry.h"

namespace pictures {
namespace {

using Keys = std::vector<std::string>;

Keys plus(Keys keys, std::initializer_list<std::string> more) {
  keys.insert(keys.end(), more);
  return keys;
}

std::string pageOf(int page, int count) { return "page " + std::to_string(page) + " of " + std::to_string(count); }

void addPages(std::vector<Shot>& shots, const std::string& name, const std::string& title, Keys keys, int count) {
  for (int page = 1; page <= count; ++page) {
    shots.push_back({name + "-page-" + std::to_string(page), title + ", " + pageOf(page, count), keys});
    keys.push_back("D");
  }
}

// Over a page: the help box on its legend, and the save dialog with a name
// typed, waiting for Enter.
std::vector<Shot> pageBoxes(const Shot& page) {
  Keys typing = plus(page.keys, {"F2"});
  for (char c : std::string("EDITOR.TXT")) typing.push_back(std::string(1, c));
  return {{page.name + "-help", page.title + ", with the help box (F1)", plus(page.keys, {"F1"})},
          {page.name + "-save", page.title + ", the save dialog (F2) with a name typed", typing}};
}

void addSection(std::vector<Shot>& shots, const Section& section, const std::string& name, const std::string& title,
                const std::string& titleKeys, const Keys& keys) {
  shots.push_back({name + "-menu", title + ": the menu", keys});
  for (int i = 0; i < section.itemCount; ++i) {
    const SectionItem& item = section.items[i];
    std::string key(1, item.key);
    const char* itemName = itemTitle(titleKeys + key);
    std::string itemTitleText = title + ", " + key + ": " + (itemName ? itemName : "(untitled)");
    Keys opened = plus(keys, {key});
    switch (item.kind) {
      case ITEM_ARTICLE: {
        std::size_t first = shots.size();
        addPages(shots, name + "-" + key, itemTitleText, opened, item.article->pageCount);
        // The boxes over a page once, on the issue's first article, right
        // after the page they cover.
        if (name == "E" && i == 0) {
          std::vector<Shot> boxes = pageBoxes(shots[first]);
          shots.insert(shots.begin() + static_cast<long>(first) + 1, boxes.begin(), boxes.end());
        }
        break;
      }
      case ITEM_SCREEN:
        shots.push_back({name + "-" + key, itemTitleText, opened});
        break;
      case ITEM_SUBMENU:
        addSection(shots, *item.subMenu, name + "-" + key, itemName ? itemName : key, titleKeys + key, opened);
        break;
    }
  }
}

}  // namespace

std::vector<Shot> issueShots() {
  const Keys start = {"Space", "Space"};
  std::vector<Shot> shots{
      {"cover", "The cover", {}},
      {"masthead", "The masthead", {"Space"}},
      {"pageone", "PageOne, the main menu", start},
      {"pageone-help", "PageOne with its help box (F1)", plus(start, {"F1"})},
  };
  for (const Part& part : kParts) {
    std::string name(1, part.key);
    Keys opened = plus(start, {name});
    if (part.section) {
      addSection(shots, *part.section, name, part.name, name, opened);
      continue;
    }
    std::size_t first = shots.size();
    addPages(shots, name, part.name, opened, part.noticePageCount);
    if (part.key == 'N') {
      const Shot& page = shots[first];
      Shot refused{page.name + "-cannot-save", page.title + ", F2: the pop-up saying notices cannot be saved",
                   plus(page.keys, {"F2"})};
      shots.insert(shots.begin() + static_cast<long>(first) + 1, refused);
    }
  }
  Keys quit = plus(start, {"Q"});
  shots.push_back({"closing-poem", "Closing: Last Caller Tonight", quit});
  shots.push_back({"closing-banner", "Closing: See You Next Month", plus(quit, {"Space"})});
  shots.push_back({"closing-final", "Closing: the last screen", plus(quit, {"Space", "Space"})});
  return shots;
}

std::string keyBytes(const std::string& key) {
  if (key == "Space") return " ";
  if (key == "Esc") return "\x1b";
  if (key == "F1") return std::string(1, '\0') + static_cast<char>(con::kScanF1);
  if (key == "F2") return std::string(1, '\0') + static_cast<char>(con::kScanF2);
  return key;
}

std::string keysText(const Keys& keys) {
  std::string text;
  for (const std::string& key : keys) text += (text.empty() ? "" : " ") + key;
  return text;
}

namespace {

// The walk types a name into the save dialog but never ends it; should a
// walk ever do, no file is made.
class NoSaves : public SaveTarget {
 public:
  SaveOpening open(const std::string&) override { return {nullptr, "does not save while it draws pictures"}; }
  bool takeBack(const std::string&) override { return false; }
};

bool startsWith(const Keys& longer, const Keys& shorter) {
  return longer.size() >= shorter.size() && std::equal(shorter.begin(), shorter.end(), longer.begin());
}

// Runs the magazine with one batch for each key; the screen of every wait.
std::vector<con::Snapshot> run(const Keys& keys, std::string& error) {
  std::vector<std::string> batches;
  for (const std::string& key : keys) batches.push_back(keyBytes(key));
  con::ScriptResult result = con::runScripted(
      [] {
        char name[] = "quorvalis";
        char* argv[] = {name, nullptr};
        runMagazine(1, argv);
      },
      batches);
  if (result.exited) error = "the magazine ended after the keys " + keysText(keys);
  return result.snapshots;
}

}  // namespace

Walked walk(const std::vector<Shot>& shots) {
  NoSaves noSaves;
  struct Installed {
    SaveTarget* before;
    ~Installed() { installSaveTarget(before); }
  } installed{installSaveTarget(&noSaves)};
  Walked walked;
  walked.grids.resize(shots.size());
  std::vector<bool> done(shots.size(), false);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    if (done[i]) continue;
    // The longest path of the shots still to do that starts with this one.
    std::size_t longest = i;
    for (std::size_t j = i + 1; j < shots.size(); ++j)
      if (!done[j] && startsWith(shots[j].keys, shots[i].keys) && shots[j].keys.size() > shots[longest].keys.size())
        longest = j;
    std::vector<con::Snapshot> snapshots = run(shots[longest].keys, walked.error);
    if (!walked.error.empty()) return walked;
    for (std::size_t j = i; j < shots.size(); ++j) {
      if (done[j] || !startsWith(shots[longest].keys, shots[j].keys)) continue;
      std::size_t wait = shots[j].keys.size();
      if (wait >= snapshots.size()) {
        walked.error = "the magazine did not wait for a key after " + keysText(shots[j].keys);
        return walked;
      }
      walked.grids[j] = snapshots[wait].grid;
      done[j] = true;
    }
  }
  return walked;
}

}  // namespace pictures

// qvpack: checks the content and packs it into C++ sources.
//
//   qvpack --check FILE...        check single files
//   qvpack --out DIR UNIT...      check and pack whole units
//
// Faults are printed as file:line:column: error: message, and the exit
// status is 1 when there was any; then nothing is written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pack/catalogue_rules.h"
#include "tools/pack/screen_rules.h"

namespace {

using pack::Diagnostic;
using pack::Entry;
using pack::EntryKind;
using pack::Fault;
using pack::ScreenKind;
using pack::SourceText;
using pack::Unit;

bool readFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  contents = buffer.str();
  return true;
}

void report(const std::vector<Fault>& faults, const char* level) {
  for (const Fault& f : faults)
    std::cerr << f.file << ":" << f.where.line << ":" << f.where.column << ": " << level << ": " << f.where.message
              << "\n";
}

enum class Role { Art, Page, Help };

// Checks one file in its role and gives its packed bytes.
bool packFile(const std::string& path, Role role, std::string& packed, std::vector<Fault>& faults) {
  std::string raw;
  if (!readFile(path, raw)) {
    faults.push_back({path, {1, 1, "cannot read the file"}});
    return false;
  }
  std::vector<Diagnostic> found;
  SourceText text = role == Role::Art ? pack::readArtSource(raw) : pack::readPageSource(raw, found);
  if (role == Role::Help)
    packed = pack::joinHelpText(text, found);
  else {
    pack::checkScreen(text, role == Role::Art ? ScreenKind::Art : ScreenKind::ArticlePage, found);
    packed = text.bytes;
  }
  for (const Diagnostic& d : found) faults.push_back({path, d});
  return found.empty();
}

std::string baseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Every file a unit names, with its role.
std::vector<std::pair<std::string, Role>> filesOf(const Unit& unit) {
  std::vector<std::pair<std::string, Role>> files;
  for (const Entry& e : unit.entries) {
    switch (e.kind) {
      case EntryKind::Section:
      case EntryKind::ItemScreen:
      case EntryKind::NamedScreen: files.push_back({e.file, Role::Art}); break;
      case EntryKind::HelpText: files.push_back({e.file, Role::Help}); break;
      case EntryKind::Article:
        for (const std::string& page : pack::pageFiles(e)) {
          bool shared = false;  // two items may share one article's pages
          for (const auto& known : files) shared = shared || known.first == page;
          if (!shared) files.push_back({page, Role::Page});
        }
        break;
      case EntryKind::Notice:
        for (const std::string& page : pack::pageFiles(e)) files.push_back({page, Role::Art});
        break;
      case EntryKind::SubMenu: break;
    }
  }
  return files;
}

bool loadUnit(const std::string& directory, Unit& unit, std::vector<Fault>& faults) {
  std::string listing;
  if (!readFile(directory + "/unit.txt", listing)) {
    faults.push_back({directory + "/unit.txt", {1, 1, "cannot read the unit's listing"}});
    return false;
  }
  return pack::parseUnit(directory, listing, unit, faults);
}

// The role a file has in its unit's listing; by its extension if unlisted.
Role roleOf(const std::string& path) {
  Unit unit;
  std::vector<Fault> ignored;
  if (loadUnit(directoryOf(path), unit, ignored))
    for (const auto& [file, role] : filesOf(unit))
      if (file == baseName(path)) return role;
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".txt") == 0 ? Role::Page : Role::Art;
}

int checkFiles(const std::vector<std::string>& paths) {
  std::vector<Fault> faults;
  for (const std::string& path : paths) {
    std::string packed;
    packFile(path, roleOf(path), packed, faults);
  }
  report(faults, "error");
  return faults.empty() ? 0 : 1;
}

// An unchanged source keeps its time, so that only units that changed are
// compiled again. False when the file could not be written whole.
bool writeIfChanged(const std::string& path, const std::string& contents) {
  std::string old;
  if (readFile(path, old) && old == contents) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  out.close();
  return !out.fail();
}

std::string outputName(const std::string& directory) {
  std::string name = baseName(directory);
  for (char& c : name)
    if (c == '-') c = '_';
  return name + ".cpp";
}

// A page or picture in the unit's folder that its listing does not name is
// a leftover or a typo in the listing; either way the issue would lose it.
void reportUnlisted(const Unit& unit, const pack::PackedFiles& listed, std::vector<Fault>& faults) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(unit.directory, error)) {
    std::string name = entry.path().filename().string();
    std::string extension = entry.path().extension().string();
    if (name == "unit.txt" || (extension != ".ans" && extension != ".txt")) continue;
    if (!listed.count(name)) faults.push_back({unit.directory + "/" + name, {1, 1, "not named in the unit's listing"}});
  }
}

int packUnits(const std::string& outDir, const std::vector<std::string>& directories) {
  std::vector<Fault> faults;
  std::vector<Unit> units;
  for (std::string directory : directories) {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    Unit unit;
    if (!loadUnit(directory, unit, faults)) continue;
    pack::checkAgainstCatalogue(unit, faults);
    units.push_back(unit);
  }
  if (directories.size() > 1) pack::checkCatalogueComplete(units, faults);

  std::vector<std::pair<std::string, std::string>> outputs;
  for (const Unit& unit : units) {
    pack::PackedFiles packed;
    for (const auto& [file, role] : filesOf(unit)) packFile(unit.directory + "/" + file, role, packed[file], faults);
    reportUnlisted(unit, packed, faults);
    outputs.push_back({outDir + "/" + outputName(unit.directory), pack::emitUnit(unit, packed)});
  }
  report(faults, "error");
  if (!faults.empty()) return 1;
  for (const auto& [path, source] : outputs) {
    if (!writeIfChanged(path, source)) {
      std::cerr << path << ": error: could not write the packed source\n";
      return 1;
    }
  }
  return 0;
}

int usage() {
  std::cerr << "usage: qvpack --check FILE...\n       qvpack --out DIR UNIT...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "--check") return checkFiles({args.begin() + 1, args.end()});
  if (args.size() >= 3 && args[0] == "--out") return packUnits(args[1], {args.begin() + 2, args.end()});
  return usage();
}

// What the web edition should show: the reader run on the scripted console
// with the keys of the browser walks, each screen it waited on written out
// for the browser test (walk.mjs) to compare with the emulator's cells.
// Prints JSON on standard output:
//   unicode  the character drawn for each of the 256 glyph bytes
//   vga      the sixteen colours as #rrggbb
//   walks    [{name, query, steps: [{name, keys, grid, row, column}]}]:
//            step i is the screen at the reader's i-th wait (grid: the
//            80 by 25 cells as hex, glyph then attribute), and the keys
//            the browser presses there; the last step is the screen the
//            reader ended on
//   saved    {name, bytes}: the file F2 in the walk writes, as hex
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/render.h"
#include "console/scripted.h"
#include "shell/entry.h"
#include "tests/support/temp_folder.h"

namespace {

// One screen of a walk and the keys that leave it: the browser's key names
// (as its keyboard events name them; one character is typed as itself),
// and the PC key bytes the reader gets for them.
struct Step {
  const char* name;
  std::vector<std::string> browserKeys;
  std::string pcKeys;
};

std::string ext(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

const char kSaveName[] = "EDITORIAL.TXT";

std::vector<std::string> typed(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.push_back(std::string(1, c));
  return keys;
}

std::vector<Step> readingWalk() {
  std::vector<std::string> name = typed(kSaveName);
  name.push_back("Enter");
  return {
      {"cover", {"Space"}, " "},
      {"masthead", {"Space"}, " "},
      {"pageone", {"F1"}, ext(59)},
      {"help", {"Space"}, " "},
      {"pageone-again", {"e"}, "e"},
      {"editors-corner", {"a"}, "a"},
      {"editorial-page-1", {"PageDown"}, ext(81)},
      {"editorial-page-2", {"PageUp"}, ext(73)},
      {"editorial-page-1-again", {"F2"}, ext(60)},
      {"save-dialog", name, std::string(kSaveName) + "\r"},
      {"saved", {"Escape"}, "\x1b"},
      {"editors-corner-again", {"Escape"}, "\x1b"},
      {"pageone-from-section", {"f"}, "f"},
      {"fillers", {"a"}, "a"},
      {"gallery", {"b"}, "b"},
      {"gallery-picture", {"Space"}, " "},
      {"gallery-again", {"Escape"}, "\x1b"},
      {"fillers-again", {"r"}, "r"},
      {"pageone-from-fillers", {"n"}, "n"},
      {"notice-page-1", {"d"}, "d"},
      {"notice-page-2", {"F2"}, ext(60)},
      {"notice-cannot-save", {"Space"}, " "},
      {"notice-after", {"Escape"}, "\x1b"},
      {"pageone-from-notice", {"q"}, "q"},
      {"closing-poem", {"Space"}, " "},
      {"closing-banner", {"Space"}, " "},
      {"closing-final", {"Space"}, " "},
  };
}

// Express mode: PageOne at once, F1 does nothing, I leaves at once.
std::vector<Step> expressWalk() {
  return {
      {"express-pageone", {"F1"}, ext(59)},
      {"express-pageone-after-f1", {"i"}, "i"},
  };
}

con::ScriptResult run(const std::vector<Step>& steps, bool express) {
  std::vector<std::string> batches;
  for (const Step& s : steps) batches.push_back(s.pcKeys);
  return con::runScripted(
      [express] {
        char program[] = "quorvalis";
        char zero[] = "/0";
        char* argv[] = {program, express ? zero : nullptr, nullptr};
        runMagazine(express ? 2 : 1, argv);
      },
      batches);
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string gridHex(const con::Grid& grid) {
  std::string bytes;
  for (int r = 1; r <= con::kRows; ++r)
    for (int c = 1; c <= con::kColumns; ++c) {
      bytes += static_cast<char>(grid.at(r, c).glyph);
      bytes += static_cast<char>(grid.at(r, c).attribute);
    }
  return hex(bytes);
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The walk as JSON, or an empty string when the reader did not wait once
// for each step and then end.
std::string walkJson(const char* name, const char* query, const std::vector<Step>& steps,
                     const con::ScriptResult& result) {
  if (!result.exited || result.snapshots.size() != steps.size() + 1) {
    std::fprintf(stderr, "web_screens: the %s walk waited %zu times for %zu steps (exited: %d)\n", name,
                 result.snapshots.size(), steps.size(), result.exited);
    return "";
  }
  std::string out = "{\"name\":" + quoted(name) + ",\"query\":" + quoted(query) + ",\"steps\":[";
  for (std::size_t i = 0; i < result.snapshots.size(); ++i) {
    const con::Grid& grid = result.snapshots[i].grid;
    out += i ? "," : "";
    out += "{\"name\":" + quoted(i < steps.size() ? steps[i].name : "ended") + ",\"keys\":[";
    if (i < steps.size())
      for (std::size_t k = 0; k < steps[i].browserKeys.size(); ++k)
        out += (k ? "," : "") + quoted(steps[i].browserKeys[k]);
    out += "],\"grid\":\"" + gridHex(grid) + "\",\"row\":" + std::to_string(grid.row) +
           ",\"column\":" + std::to_string(grid.column) + "}";
  }
  return out + "]}";
}

std::string paletteJson() {
  std::string out = "\"unicode\":[";
  for (int g = 0; g < 256; ++g) out += (g ? "," : "") + std::to_string(static_cast<unsigned>(cp437::toUnicode[g]));
  out += "],\"vga\":[";
  for (int c = 0; c < 16; ++c) {
    con::Rgb rgb = con::vgaColour(c);
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
    out += (c ? "," : "") + quoted(colour);
  }
  return out + "]";
}

// The reading walk saves an article into the working directory: run it in
// a fresh one, and keep what it wrote there, which must be that one file.
struct Saved {
  con::ScriptResult result;
  std::string bytes;
  bool alone = false;
};

Saved runReadingWalk(const std::vector<Step>& steps) {
  Saved saved;
  TempFolder folder;
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  saved.result = run(steps, false);
  std::filesystem::current_path(before);
  saved.alone = folder.names() == std::vector<std::string>{kSaveName};
  saved.bytes = folder.read(kSaveName);
  return saved;
}

}  // namespace

int main() {
  std::vector<Step> reading = readingWalk(), express = expressWalk();
  Saved saved = runReadingWalk(reading);
  if (!saved.alone || saved.bytes.empty()) {
    std::fprintf(stderr, "web_screens: the reading walk did not save %s alone\n", kSaveName);
    return 1;
  }
  std::string readingJson = walkJson("reading", "", reading, saved.result);
  std::string expressJson = walkJson("express", "?express", express, run(express, true));
  if (readingJson.empty() || expressJson.empty()) return 1;
  std::string out = "{" + paletteJson() + ",\"walks\":[" + readingJson + "," + expressJson + "]," +
                    "\"saved\":{\"name\":" + quoted(kSaveName) + ",\"bytes\":\"" + hex(saved.bytes) + "\"}}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

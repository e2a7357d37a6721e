// The output stream's speed on the issue itself, against a terminal
// emulator (libvterm) in the same run.
//
// The content is every art screen and every page of the catalogue, each
// once, as the interpreter sees it when it is shown: its bytes, a newline,
// every newline as 13 10. It is fed in 4 KB pieces, as a terminal gets its
// input. libvterm gets the same content as a terminal of today would: the
// glyphs in UTF-8, and the cursor homed after each clear (the PC's clear
// homes it, a terminal's does not). The two run in turns, batch after
// batch; the best batch of each stands for it, the shared machine's noise
// for the slower ones.
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "console/ansi.h"
#include "console/cp437.h"
#include "console/grid.h"
#include "console/sequence.h"
#include "content/catalogue.h"

namespace {

constexpr std::size_t kPiece = 4096;

struct Content {
  std::string bytes;
  int artScreens = 0;
  int pages = 0;
  std::set<Screen> seen;
};

// As puts shows it: the bytes and a newline, each newline as 13 10.
void addScreen(Content& c, Screen screen, bool isPage) {
  if (!screen || !c.seen.insert(screen).second) return;
  (isPage ? c.pages : c.artScreens)++;
  for (const char* p = screen; *p; ++p) {
    if (*p == '\n') c.bytes += '\r';
    c.bytes += *p;
  }
  c.bytes += "\r\n";
}

void addSection(Content& c, const Section& section) {
  addScreen(c, section.menu, false);
  for (int i = 0; i < section.itemCount; ++i) {
    const SectionItem& item = section.items[i];
    if (item.kind == ITEM_ARTICLE)
      for (int p = 0; p < item.article->pageCount; ++p) addScreen(c, item.article->pages[p], true);
    else if (item.kind == ITEM_SCREEN)
      addScreen(c, item.screen, false);
    else if (item.kind == ITEM_SUBMENU)
      addSection(c, *item.subMenu);
  }
}

Content issueContent() {
  Content c;
  for (Screen s : {coverScreen, creditsScreen, pageOneScreen}) addScreen(c, s, false);
  for (const Section* s : {&editorsCorner, &viewsAndNews, &fillers, &humorAndFun, &bbsNewsStandAds,
                           &ramblinOnTheKeyboard, &softwareReviews, &weeklyGuestColumns})
    addSection(c, *s);
  for (Screen s : newsStandNewsPages) addScreen(c, s, false);
  for (Screen s : announcementsPages) addScreen(c, s, false);
  for (Screen s : {closingPoemScreen, closingBannerScreen, finalScreen}) addScreen(c, s, false);
  return c;
}

// The content as a terminal of today is sent it: glyphs as UTF-8, sequences
// as they are, and after each ESC[2J the cursor homed.
std::string forTerminal(const std::string& bytes) {
  std::string out;
  con::SequenceReader reader{&con::kDriverGrammar};
  std::string sequence;
  for (unsigned char b : bytes) {
    con::SequenceStep step = con::readSequenceByte(reader, b);
    if (step == con::SequenceStep::Broken) {
      out += sequence;
      sequence.clear();
      step = con::readSequenceByte(reader, b);
    }
    if (step == con::SequenceStep::Outside) {
      if (b == '\r' || b == '\n')
        out += static_cast<char>(b);
      else
        cp437::appendUtf8(out, cp437::toUnicode[b]);
      continue;
    }
    sequence += static_cast<char>(b);
    if (step != con::SequenceStep::Complete) continue;
    out += sequence;
    if (sequence == "\x1b[2J") out += "\x1b[H";
    sequence.clear();
  }
  return out;
}

// Pieces of about 4 KB, none ending inside a UTF-8 character.
std::vector<std::string> pieces(const std::string& bytes, bool utf8) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = std::min(bytes.size(), at + kPiece);
    while (utf8 && end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    out.push_back(bytes.substr(at, end - at));
    at = end;
  }
  return out;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  Content content = issueContent();
  std::vector<std::string> ours = pieces(content.bytes, false);
  std::string translated = forTerminal(content.bytes);
  std::vector<std::string> theirs = pieces(translated, true);

  con::Grid grid;
  con::AnsiParser parser;
  VTerm* vt = vterm_new(con::kRows, con::kColumns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);

  // A batch is some tens of milliseconds of each, the two in turns.
  const int batches = 15, oursRounds = 24, theirRounds = 3;
  double bestOurs = 1e9, bestTheirs = 1e9;
  for (int b = 0; b < batches; ++b) {
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < oursRounds; ++r)
      for (const std::string& p : ours)
        con::streamWrite(grid, parser, reinterpret_cast<const unsigned char*>(p.data()), p.size());
    bestOurs = std::min(bestOurs, secondsSince(start) / oursRounds);
    start = std::chrono::steady_clock::now();
    for (int r = 0; r < theirRounds; ++r)
      for (const std::string& p : theirs) vterm_input_write(vt, p.data(), p.size());
    bestTheirs = std::min(bestTheirs, secondsSince(start) / theirRounds);
  }
  VTermScreenCell cell;
  vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
  if (grid.at(1, 1).glyph == 0 && cell.chars[0] == 0xFFFF) std::printf("(unreachable)\n");  // keeps the work observable
  vterm_free(vt);

  double size = static_cast<double>(content.bytes.size());
  double oursNs = bestOurs * 1e9 / size, theirsNs = bestTheirs * 1e9 / size;
  std::printf("stream interpreter content: %zu bytes (%d art screens, %d pages; %zu bytes as UTF-8)\n",
              content.bytes.size(), content.artScreens, content.pages, translated.size());
  std::printf("stream interpreter: %.2f ns/byte\n", oursNs);
  std::printf("stream interpreter, libvterm: %.2f ns/byte\n", theirsNs);
  std::printf("stream interpreter vs libvterm: %.1f x\n", theirsNs / oursNs);
  return 0;
}

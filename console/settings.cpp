#include <cstdlib>
#include <cstring>

#include "console/terminal.h"

namespace con {
namespace {

bool is(const char* value, const char* word) { return value && std::strcmp(value, word) == 0; }

ColourMode guessColours(const char* colorterm, const char* term) {
  if (is(colorterm, "truecolor") || is(colorterm, "24bit")) return ColourMode::Direct;
  if (term && std::strstr(term, "256color")) return ColourMode::Palette256;
  return ColourMode::Ansi16;
}

// A whole number of milliseconds from 0 to 5000, or -1.
int parseDelay(const char* value) {
  if (!value || !*value) return -1;
  int n = 0;
  for (const char* p = value; *p; ++p) {
    if (*p < '0' || *p > '9' || n > 5000) return -1;
    n = n * 10 + (*p - '0');
  }
  return n <= 5000 ? n : -1;
}

}  // namespace

TerminalSettings settingsFromEnvironment(EnvironmentLookup lookup) {
  TerminalSettings s;
  const char* term = lookup("TERM");
  s.render.colours = guessColours(lookup("COLORTERM"), term);
  const char* colour = lookup("QUORVALIS_COLOR");
  if (is(colour, "24bit") || is(colour, "truecolor")) s.render.colours = ColourMode::Direct;
  if (is(colour, "256")) s.render.colours = ColourMode::Palette256;
  if (is(colour, "16")) s.render.colours = ColourMode::Ansi16;

  const char* charset = lookup("QUORVALIS_CHARSET");
  if (is(charset, "cp437")) s.render.charset = Charset::Cp437;
  s.rawCp437Input = s.render.charset == Charset::Cp437;

  int delay = parseDelay(lookup("QUORVALIS_ESCDELAY"));
  if (delay >= 0) s.escapeDelayMs = delay;

  // The Linux console draws the selector as a glyph of its own.
  s.render.textPresentation = !(term && std::strncmp(term, "linux", 5) == 0);
  // GNU screen (STY set, and not tmux inside it) erases in the default
  // background unless told otherwise: blanks are written there instead.
  s.render.eraseInColour = !(lookup("STY") && !lookup("TMUX"));
  return s;
}

}  // namespace con

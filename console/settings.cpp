#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/terminal.h"

namespace con {
namespace {

bool is(const char* value, const char* word) { return value && std::strcmp(value, word) == 0; }

bool saysDirectColour(const char* colorterm) { return is(colorterm, "truecolor") || is(colorterm, "24bit"); }

ColourMode guessColours(const char* colorterm, const char* term) {
  if (saysDirectColour(colorterm)) return ColourMode::Direct;
  if (term && std::strstr(term, "256color")) return ColourMode::Palette256;
  return ColourMode::Ansi16;
}

// The colours the program's COLOR variable asks for; false when it is unset
// or not understood.
bool colourSetting(const char* value, ColourMode& mode) {
  bool direct = is(value, "24bit") || is(value, "truecolor"), palette = is(value, "256"), ansi = is(value, "16");
  bool vga = is(value, "palette");
  if (direct) mode = ColourMode::Direct;
  if (palette) mode = ColourMode::Palette256;
  if (ansi) mode = ColourMode::Ansi16;
  if (vga) mode = ColourMode::VgaPalette;
  return direct || palette || ansi || vga;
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

// The program's own variable: its prefix, then the name.
const char* variable(EnvironmentLookup lookup, const char* prefix, const char* name) {
  return lookup((std::string(prefix) + name).c_str());
}

}  // namespace

TerminalSettings settingsFromEnvironment(EnvironmentLookup lookup, const char* prefix) {
  TerminalSettings s;
  const char* term = lookup("TERM");
  const char* colorterm = lookup("COLORTERM");
  s.render.colours = guessColours(colorterm, term);
  bool told = colourSetting(variable(lookup, prefix, "COLOR"), s.render.colours);
  bool linuxConsole = term && std::strncmp(term, "linux", 5) == 0;
  bool insideScreen = lookup("STY") && !lookup("TMUX");
  // Neither says: the terminal is asked. Not the Linux console, which
  // has its sixteen colours only and shows a question it does not know as
  // text, nor GNU screen, which passes the question on unread.
  s.askColours = !told && !saysDirectColour(colorterm) && !linuxConsole && !insideScreen;

  const char* charset = variable(lookup, prefix, "CHARSET");
  if (is(charset, "cp437")) s.render.charset = Charset::Cp437;
  s.rawCp437Input = s.render.charset == Charset::Cp437;

  int delay = parseDelay(variable(lookup, prefix, "ESCDELAY"));
  if (delay >= 0) s.escapeDelayMs = delay;

  // The Linux console draws the selector as a glyph of its own.
  s.render.textPresentation = !linuxConsole;
  // GNU screen (STY set, and not tmux inside it) erases in the default
  // background unless told otherwise: blanks are written there instead.
  s.render.eraseInColour = !insideScreen;
  return s;
}

const char kColourQuestion[] = "\x1b[0;38;2;170;85;0m\x1bP$qm\x1b\\\x1b[0m\x1b[c";

bool colourAnswerComplete(const std::string& answer) {
  for (std::size_t at = answer.find("\x1b[?"); at != std::string::npos; at = answer.find("\x1b[?", at + 1)) {
    std::size_t end = answer.find_first_not_of("0123456789;", at + 3);
    if (end != std::string::npos && answer[end] == 'c') return true;
  }
  return false;
}

// The report is ESC P 1 $ r, the parameters of the graphic rendition, m,
// ESC \; the colour set is 38;2;170;85;0, which terminals report with
// colons or semicolons, some with an empty colour space (38:2::170:85:0).
bool colourAnswerKeepsRgb(const std::string& answer) {
  std::size_t start = answer.find("\x1bP1$r");
  if (start == std::string::npos) return false;
  std::size_t end = answer.find("m\x1b\\", start);
  if (end == std::string::npos) return false;
  std::vector<std::string> fields(1);
  for (std::size_t i = start + 5; i < end; ++i) {
    if (answer[i] == ';' || answer[i] == ':')
      fields.emplace_back();
    else
      fields.back() += answer[i];
  }
  auto rgbAt = [&](std::size_t i) {
    return i + 2 < fields.size() && fields[i] == "170" && fields[i + 1] == "85" && fields[i + 2] == "0";
  };
  for (std::size_t i = 0; i + 1 < fields.size(); ++i)
    if (fields[i] == "38" && fields[i + 1] == "2" && (rgbAt(i + 2) || rgbAt(i + 3))) return true;
  return false;
}

bool terminalShowsNoColour(EnvironmentLookup lookup, const char* prefix, bool outputIsTerminal) {
  ColourMode told;
  if (colourSetting(variable(lookup, prefix, "COLOR"), told)) return false;
  const char* term = lookup("TERM");
  if (!term || !*term) return outputIsTerminal;
  return is(term, "dumb");
}

}  // namespace con

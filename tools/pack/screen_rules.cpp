#include "tools/pack/screen_rules.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/cp437.h"
#include "console/sequence.h"

namespace pack {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kPageLineFeeds = 22;
constexpr int kPageLineGlyphs = 79;
constexpr int kMaxRight = 78;

void addPositions(SourceText& text, int& line, int& column, unsigned char byte) {
  text.bytes += static_cast<char>(byte);
  text.lines.push_back(line);
  text.columns.push_back(column);
  if (byte == '\n') {
    ++line;
    column = 1;
  } else {
    ++column;
  }
}

bool isGlyph(unsigned char byte) {
  static const unsigned char pictures[] = {3, 4, 5, 6, 12, 15, 16, 18, 21, 24, 25, 29, 30};
  if (byte >= 32 && byte <= 126) return true;
  if (byte >= 128 && byte <= 254) return true;
  for (unsigned char picture : pictures)
    if (byte == picture) return true;
  return false;
}

std::string describeByte(unsigned char byte) {
  switch (byte) {
    case 9: return "a tab";
    case 13: return "a carriage return";
    case 0: return "a zero byte";
    default: return "byte " + std::to_string(byte);
  }
}

// One parsed control sequence: ESC [ parameters final.
struct Sequence {
  std::vector<std::string> parameters;  // split at ';', each possibly empty
  std::string text;                     // for messages, ESC shown as "ESC"
  char final = 0;
};

// The format's sequences: ESC [, digits and ';', a letter; any other byte
// breaks one. By kind of byte: digit, separator, private, intermediate, [,
// letter, other final, other.
using A = con::SequenceAction;
const con::SequenceGrammar kFormatGrammar = {
    {A::Break, A::Break, A::Break, A::Break, A::Enter, A::Break, A::Break, A::Break},
    {A::Digit, A::Separator, A::Break, A::Break, A::Break, A::Complete, A::Break, A::Break},
};

// Reads the sequence at bytes[at] (an ESC). Returns the index after it, or
// the index of the byte that broke it; ok tells which.
std::size_t readSequence(const std::string& bytes, std::size_t at, Sequence& sequence, bool& ok) {
  ok = false;
  sequence = Sequence{};
  con::SequenceReader reader(&kFormatGrammar);
  con::readSequenceByte(reader, static_cast<unsigned char>(bytes[at]));
  std::size_t i = at + 1;
  for (; i < bytes.size(); ++i) {
    con::SequenceStep step = con::readSequenceByte(reader, static_cast<unsigned char>(bytes[i]));
    if (step == con::SequenceStep::Broken) break;
    if (step == con::SequenceStep::Parameter || step == con::SequenceStep::Complete)
      sequence.parameters.push_back(bytes.substr(at + reader.parameter.offset, reader.parameter.digits));
    if (step == con::SequenceStep::Complete) {
      sequence.final = static_cast<char>(reader.final);
      ok = true;
      ++i;
      break;
    }
  }
  sequence.text = "ESC" + bytes.substr(at + 1, i - at - 1);
  return i;
}

bool noParameters(const Sequence& s) { return s.parameters.size() == 1 && s.parameters[0].empty(); }

// The value of a parameter, or fallback when it is empty; large values are
// capped so that nothing overflows.
int numberOf(const std::string& parameter, int fallback) {
  if (parameter.empty()) return fallback;
  if (parameter.size() > 6) return 999999;
  return std::atoi(parameter.c_str());
}

struct Checker {
  const SourceText& text;
  ScreenKind kind;
  std::vector<Diagnostic>& faults;
  int row = 1;
  int column = 1;
  int background = -1;  // unknown until a colour sequence sets it
  int lineFeeds = 0;
  std::size_t pairedRestore = std::string::npos;

  void fault(std::size_t at, const std::string& message) {
    Diagnostic d;
    if (text.bytes.empty()) {
      d.line = 1, d.column = 1;
    } else {
      if (at >= text.bytes.size()) at = text.bytes.size() - 1;
      d.line = text.lines[at];
      d.column = text.columns[at];
    }
    d.message = message;
    faults.push_back(d);
  }

  void nextRow() {
    if (row < kRows) ++row;
  }

  void glyph(std::size_t at) {
    unsigned char byte = static_cast<unsigned char>(text.bytes[at]);
    if (!isGlyph(byte)) fault(at, describeByte(byte) + " is not allowed in a Screen");
    // Counted by the cursor, so that pages laid out by position are held to
    // the same edge as lines of text.
    if (kind == ScreenKind::ArticlePage && column == kPageLineGlyphs + 1)
      fault(at, "line longer than 79 characters; it would wrap on the screen");
    if (++column > kColumns) {
      column = 1;
      nextRow();
    }
  }

  void lineFeed(std::size_t at) {
    column = 1;
    nextRow();
    if (kind == ScreenKind::ArticlePage && ++lineFeeds == kPageLineFeeds + 1)
      fault(at, "more than 22 line feeds on an article page");
  }

  // The positions: ESC[r;cH for rows 1 to 23, ESC[rH for a row
  // alone from 2 to 25; a missing number in a pair means 1.
  void cursorPosition(std::size_t at, const Sequence& s) {
    if (s.parameters.size() > 2) return fault(at, s.text + ": a cursor position has at most two numbers");
    if (s.parameters.size() == 1) {
      int r = numberOf(s.parameters[0], 1);
      if (r < 2 || r > kRows) return fault(at, s.text + ": a row alone is 2 to 25 (ESC[r;cH for row 1)");
      row = r, column = 1;
      return;
    }
    int r = numberOf(s.parameters[0], 1);
    int c = numberOf(s.parameters[1], 1);
    if (r < 1 || r > kRows - 2)
      return fault(at, s.text + ": row " + std::to_string(r) + " is outside 1 to 23 (ESC[rH reaches rows 24 and 25)");
    if (c < 1 || c > kColumns)
      return fault(at, s.text + ": column " + std::to_string(c) + " is off the screen (1 to 80)");
    row = r, column = c;
  }

  void clear(std::size_t at, const Sequence& s) {
    if (s.parameters.size() != 1 || s.parameters[0] != "2")
      return fault(at, s.text + " is outside the inventory: only ESC[2J clears");
    row = 1, column = 1;
  }

  void right(std::size_t at, const Sequence& s) {
    if (s.parameters.size() != 1 || s.parameters[0].empty()) return fault(at, s.text + ": ESC[nC takes one number");
    int n = numberOf(s.parameters[0], 1);
    if (n < 1 || n > kMaxRight) return fault(at, s.text + ": n must be 1 to 78");
    if (column + n > kColumns)
      return fault(at, s.text + " runs past column 80 from column " + std::to_string(column));
    column += n;
  }

  void left(std::size_t at, const Sequence& s) {
    if (!noParameters(s) && !(s.parameters.size() == 1 && s.parameters[0] == "255"))
      return fault(at, s.text + ": only ESC[D and ESC[255D move left");
    if (noParameters(s)) {
      if (column == 1) return fault(at, "ESC[D in column 1 runs past the left edge");
      --column;
    } else {
      column = 1;
    }
  }

  void up(std::size_t at, const Sequence& s) {
    if (!noParameters(s)) return fault(at, s.text + ": only ESC[A moves up");
    if (row == 1) return fault(at, "ESC[A on row 1 runs past the top edge");
    --row;
  }

  void save(std::size_t at, const Sequence& s) {
    if (!noParameters(s)) return fault(at, s.text + " takes no number");
    std::size_t after = at + 3;
    if (text.bytes.compare(after, 4, "\n\x1b[u") != 0)
      return fault(at, "ESC[s without its ESC[u: it stands only as ESC[s, a line feed, ESC[u");
    if (row == kRows) return fault(at, "ESC[s on row 25: its line feed would scroll the screen");
    pairedRestore = after + 1;
  }

  void restore(std::size_t at, const Sequence& s) {
    if (!noParameters(s)) return fault(at, s.text + " takes no number");
    if (at != pairedRestore) fault(at, "ESC[u without an ESC[s and a line feed before it");
  }

  void attributes(std::size_t at, const Sequence& s) {
    if (s.parameters.size() > 5) fault(at, s.text + ": at most five colour values");
    for (const std::string& p : s.parameters) {
      int v = numberOf(p, 0);
      bool known = v == 0 || v == 1 || v == 5 || v == 39 || (v >= 30 && v <= 37) || (v >= 40 && v <= 47);
      if (!known) fault(at, s.text + ": colour value " + p + " is outside the inventory");
      if (v == 0) background = 0;
      if (v >= 40 && v <= 47) background = v - 40;
    }
  }

  void sequenceAt(std::size_t& i) {
    Sequence s;
    bool ok;
    std::size_t next = readSequence(text.bytes, i, s, ok);
    if (!ok) {
      if (next >= text.bytes.size())
        fault(i, "unfinished control sequence " + s.text);
      else
        fault(next, "control sequence outside the inventory: " + s.text + " then " +
                        describeByte(static_cast<unsigned char>(text.bytes[next])));
      i = next;  // the breaking byte is looked at on its own
      return;
    }
    for (const std::string& p : s.parameters)
      if (p.size() > 1 && p[0] == '0') fault(i, s.text + ": a number with a leading zero");
    using Handler = void (Checker::*)(std::size_t, const Sequence&);
    static const struct {
      char final;
      Handler handler;
    } handlers[] = {
        {'H', &Checker::cursorPosition}, {'J', &Checker::clear}, {'C', &Checker::right},
        {'D', &Checker::left},           {'A', &Checker::up},    {'s', &Checker::save},
        {'u', &Checker::restore},        {'m', &Checker::attributes},
    };
    bool handled = false;
    for (const auto& entry : handlers) {
      if (entry.final == s.final) {
        (this->*entry.handler)(i, s);
        handled = true;
      }
    }
    if (!handled) fault(i, "control sequence outside the inventory: " + s.text);
    i = next;
  }

  void run() {
    if (text.bytes.compare(0, 4, "\x1b[2J") != 0) fault(0, "a Screen begins with ESC[2J");
    std::size_t i = 0;
    while (i < text.bytes.size()) {
      unsigned char byte = static_cast<unsigned char>(text.bytes[i]);
      if (byte == 27) {
        sequenceAt(i);
      } else if (byte == '\n') {
        lineFeed(i++);
      } else {
        glyph(i++);
      }
    }
    std::size_t last = text.bytes.empty() ? 0 : text.bytes.size() - 1;
    if (background > 0) fault(last, "the Screen ends on a background other than black");
    if (kind == ScreenKind::ArticlePage && row > kRows - 2 && lineFeeds <= kPageLineFeeds)
      fault(last, "the page leaves the cursor below row 23; the prompt would scroll it");
  }
};

}  // namespace

SourceText readArtSource(const std::string& raw) {
  std::string_view bytes(raw);
  constexpr std::size_t kRecord = 128;
  if (bytes.size() >= kRecord && bytes.substr(bytes.size() - kRecord, 7) == "SAUCE00") {
    unsigned char comments = static_cast<unsigned char>(bytes[bytes.size() - kRecord + 104]);
    std::size_t cut = bytes.size() - kRecord;
    std::size_t block = 5 + 64 * static_cast<std::size_t>(comments);
    if (comments > 0 && cut >= block && bytes.substr(cut - block, 5) == "COMNT") cut -= block;
    bytes = bytes.substr(0, cut);
  }
  if (!bytes.empty() && bytes.back() == 0x1A) bytes.remove_suffix(1);
  SourceText text;
  int line = 1, column = 1;
  for (unsigned char byte : bytes) addPositions(text, line, column, byte);
  return text;
}

SourceText readPageSource(const std::string& raw, std::vector<Diagnostic>& faults) {
  SourceText text;
  int line = 1, column = 1;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(raw.data());
  std::size_t at = 0;
  while (at < raw.size()) {
    char32_t c;
    std::size_t size = cp437::decodeUtf8(data + at, raw.size() - at, c);
    if (size == 0) {
      faults.push_back({line, column, "malformed UTF-8"});
      ++at, ++column;
      continue;
    }
    at += size;
    if (c < 0x20) {  // line feed, ESC, or a control byte the checks report
      addPositions(text, line, column, static_cast<unsigned char>(c));
      continue;
    }
    int glyph = cp437::fromUnicode(c);
    if (glyph < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      faults.push_back({line, column, std::string("character ") + code + " is not in code page 437"});
      ++column;
      continue;
    }
    addPositions(text, line, column, static_cast<unsigned char>(glyph));
  }
  return text;
}

void checkScreen(const SourceText& text, ScreenKind kind, std::vector<Diagnostic>& faults) {
  Checker checker{text, kind, faults};
  checker.run();
}

std::string joinHelpText(const SourceText& text, std::vector<Diagnostic>& faults) {
  constexpr int kHelpRows = 17;
  constexpr int kHelpColumns = 49;
  std::string joined;
  int rows = 0, width = 0;
  for (std::size_t i = 0; i < text.bytes.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text.bytes[i]);
    if (byte == '\n') {
      if (width != kHelpColumns)
        faults.push_back({text.lines[i], text.columns[i], "a help text line holds exactly 49 characters"});
      ++rows, width = 0;
      continue;
    }
    if (byte < 32 || byte == 127 || byte == 255)
      faults.push_back({text.lines[i], text.columns[i], describeByte(byte) + " is not allowed in a help text"});
    joined += static_cast<char>(byte);
    ++width;
  }
  if (width != 0) faults.push_back({rows + 1, width, "a help text ends with a line feed"});
  if (rows != kHelpRows) faults.push_back({rows + 1, 1, "a help text has exactly 17 lines"});
  return joined;
}

}  // namespace pack

// The rules every Screen of the issue follows, checked on its bytes.
#pragma once
#include <string>
#include <vector>

namespace pack {

struct Diagnostic {
  int line = 0;    // 1-based line of the source file
  int column = 0;  // 1-based character of that line
  std::string message;
};

// A Screen's code page 437 bytes and, for each byte, where it came from.
struct SourceText {
  std::string bytes;
  std::vector<int> lines;
  std::vector<int> columns;
};

enum class ScreenKind {
  Art,         // .ans: menus, pictures, notices, cover and closing screens
  ArticlePage  // .txt: one page of an article
};

// Art sources are code page 437 bytes. A SAUCE record (and the ^Z before
// it, and its comment block) at the end is dropped.
SourceText readArtSource(const std::string& raw);

// Article pages are UTF-8; every character must exist in code page 437.
SourceText readPageSource(const std::string& raw, std::vector<Diagnostic>& faults);

// Every rule of the format: bytes, sequences and their parameters, the
// leading clear, cursor moves that stay on the screen, ESC[s with its ESC[u,
// a black background at the end; for article pages also the line and
// line-feed limits.
void checkScreen(const SourceText& text, ScreenKind kind, std::vector<Diagnostic>& faults);

// A help text: 17 lines of exactly 49 glyphs with no control bytes, joined
// without line breaks into 833 glyphs.
std::string joinHelpText(const SourceText& text, std::vector<Diagnostic>& faults);

}  // namespace pack
